// The user panel in the real main window against the local test service:
// the texts of a student and a teacher, and the member's picture replaced,
// kept when a download fails, the folder holding only the newest, one
// download at a time however often a page asks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/pages/panel/main_user_panel.h"
#include "desk/shell/user_panel_role.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "tests/support/process_counts.h"

namespace {

using cef_test::RunUntil;

class UserPanelWindowTest : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        MainFrameParts parts;
        parts.panel = &panel_;
        frame_parts_ = parts;
        frame_ = Open();
    }

    UserRecord Member(int type, const std::string& photo) {
        UserRecord user;
        user.mid = 1001;
        user.type = type;
        user.nickname = "小明";
        user.loginName = "student_01";
        user.school = "第一中学";
        user.grade = "高二";
        user.subject = "WL";
        user.photoPath = photo;
        return user;
    }

    std::wstring Picture() {
        auto* button = dynamic_cast<DuiLib::CButtonUI*>(
            frame_->GetPaintManager()->FindControl(L"ButtonLoginPic"));
        return button ? button->GetNormalImage() : L"";
    }

    std::vector<std::string> PictureFiles() {
        std::vector<std::string> files;
        const std::string folder = win::ToSystemPath(MainUserPanel::PictureFolder());
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            files.push_back(entry.path().string());
        }
        return files;
    }

    std::wstring Text(const wchar_t* name) {
        return frame_->GetPaintManager()->FindControl(name)->GetText().GetData();
    }

    // The panel logged the end of the download of this picture.
    bool Downloaded(const std::string& photo, const char* outcome) {
        return RunUntil([&] {
            const std::wstring line =
                win::FromSystemPath(outcome + std::string("src=") + service_.BaseUrl() + photo);
            return Log().find(win::WideToUtf16Le(line)) != std::string::npos;
        });
    }

    MainUserPanel panel_;
    MainFrame* frame_ = nullptr;
};

TEST_F(UserPanelWindowTest, StudentAndTeacherTextsAndTheirContainers) {
    frame_->Account().SignIn(Member(1, ""));
    EXPECT_EQ(Text(L"ChangeCount"), L"小明 ");
    EXPECT_EQ(Text(L"loginGradeLabel"), L"高二年级 ");
    EXPECT_EQ(Text(L"LoginSchoolLabel"), L"第一中学 ");
    EXPECT_TRUE(ControlVisible(frame_, L"VerticalLayoutStudent"));
    EXPECT_EQ(Picture(), L"mainWnd/default_user_picture.png");

    frame_->Account().SignIn(Member(2, ""));
    EXPECT_EQ(Text(L"loginKeMu"), L"物理");
    EXPECT_EQ(Text(L"loginTeacherSchool"), L"第一中学 ");
    EXPECT_FALSE(frame_->GetPaintManager()->FindControl(L"VerticalLayoutStudent")->IsVisible());
    EXPECT_TRUE(frame_->GetPaintManager()->FindControl(L"VerticalLayoutTeacher")->IsVisible());
    // The personal centre's update has no blank after the grade.
    panel_.Member()->OnProfileChange(1, L"二中", L"高三");
    EXPECT_EQ(Text(L"loginGradeLabel"), L"高三年级");
}

// The caption's member area follows the session alone, with no call of the
// window: a sign-in fills and shows it, a sign-out and a failed page
// sign-in leave a fresh start's signed-out area.
TEST_F(UserPanelWindowTest, TheCaptionFollowsTheSessionAlone) {
    Session& session = frame_->Account();
    const auto signed_out = [&] {
        EXPECT_FALSE(ControlVisible(frame_, L"VerticalLayoutLogin"));
        EXPECT_TRUE(ControlVisible(frame_, L"VerticalLayoutLogOut"));
        for (const wchar_t* name : {L"ChangeCount", L"LoginSchoolLabel", L"loginGradeLabel",
                                    L"loginTeacherSchool", L"loginKeMu"}) {
            EXPECT_EQ(Text(name), L"") << name;
        }
        EXPECT_EQ(Picture(), L"mainWnd/default_user_picture.png");
    };
    const struct {
        const char* name;
        void (*drop)(Session&);
    } drops[] = {{"SignOut", [](Session& s) { s.SignOut(); }},
                 {"PageSignInFailed", [](Session& s) { s.PageSignInFailed(); }}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        session.SignIn(Member(1, ""));
        EXPECT_TRUE(ControlVisible(frame_, L"VerticalLayoutLogin"));
        EXPECT_FALSE(ControlVisible(frame_, L"VerticalLayoutLogOut"));
        EXPECT_EQ(Text(L"ChangeCount"), L"小明 ");
        EXPECT_EQ(Text(L"LoginSchoolLabel"), L"第一中学 ");
        drop.drop(session);
        signed_out();
    }
    // The start's automatic sign-in is a sign-in like any other.
    SessionUserRecord saved;
    saved.signedIn = 1;
    saved.mid = 1001;
    saved.type = 1;
    saved.nickname = "小明";
    session.TakeAutoSignIn(saved);
    session.ApplyAutoSignIn();
    EXPECT_TRUE(ControlVisible(frame_, L"VerticalLayoutLogin"));
    EXPECT_FALSE(ControlVisible(frame_, L"VerticalLayoutLogOut"));
    EXPECT_EQ(Text(L"ChangeCount"), L"小明 ");
    session.SignOut();
    // Another member's record edited while signed out shows nothing.
    UserRecord edited = Member(1, "");
    edited.nickname = "小红";
    session.EditRecord(edited);
    signed_out();
}

// The sign-out button, with the service out of reach: the member area's
// signed-out controls show and its signed-in ones hide, whatever showed
// before.
TEST_F(UserPanelWindowTest, TheSignOutClickShowsTheSignedOutControls) {
    frame_->Account().SignIn(Member(1, ""));
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    const struct {
        const wchar_t* name;
        bool shown_signed_out;
    } controls[] = {{L"loginBtn", true},
                    {L"registerBtn", true},
                    {L"registerText", true},
                    {L"beforeLoginControl", true},
                    {L"userPictureControl", false}};
    for (const auto& control : controls) {
        ASSERT_TRUE(manager.FindControl(control.name)) << control.name;
        manager.FindControl(control.name)->SetVisible(!control.shown_signed_out);
    }
    // The button stands in the change-user pop-up, not in the window's skin.
    DuiLib::CButtonUI logout;
    logout.SetName(L"logoutBtn");
    DuiLib::TNotifyUI click;
    click.sType = L"click";
    click.pSender = &logout;
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    static_cast<DuiLib::WindowImplBase*>(frame_)->OnClick(click);
    setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    // The account side's sign-out, which this window has not: the panel
    // shows its signed-out area, where the controls stand.
    frame_->Account().SignOut();
    for (const auto& control : controls) {
        EXPECT_EQ(ControlVisible(frame_, control.name), control.shown_signed_out) << control.name;
    }
}

// Each picture under a name of its own making; the newest replaces the one
// before it, in the button and in the folder; a failed download, or a path
// that is no address, leaves both as they were.
TEST_F(UserPanelWindowTest, TheNewestPictureIsShownAndKeptAFailedOneChangesNothing) {
    frame_->Account().SignIn(Member(1, "/home_lists/photos/member1.png"));
    ASSERT_TRUE(RunUntil([&] { return Picture().rfind(L"file='", 0) == 0; }));
    std::vector<std::string> files = PictureFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::wstring first = Picture();
    EXPECT_EQ(first, L"file='" + win::FromSystemPath(files[0]) + L"'");
    EXPECT_EQ(mirel::test::ReadFile(files[0]),
              mirel::test::ReadFile(std::string(std::getenv("MIREL_SOURCE_DIR")) +
                                    "/tests/service/fixtures/home_lists/photos/member1.png"));

    panel_.UpdateUserPicture(
        *frame_, win::FromSystemPath(service_.BaseUrl() + "/home_lists/photos/member2.png"));
    ASSERT_TRUE(RunUntil([&] { return Picture() != first; }));
    files = PictureFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Picture(), L"file='" + win::FromSystemPath(files[0]) + L"'");
    const std::wstring second = Picture();

    frame_->Account().SignIn(Member(1, "/home_lists/photos/missing.png"));
    ASSERT_TRUE(Downloaded("/home_lists/photos/missing.png", "下载文件失败"));
    frame_->Account().SignIn(Member(1, "../../Cookies"));
    cef_test::RunFor(200);
    EXPECT_EQ(Picture(), second);
    EXPECT_EQ(PictureFiles(), files);
}

// The saved session names a picture of 20000 x 20000 pixels (a few
// kilobytes that decode to gigabytes), or one of a gigabyte: neither is
// kept, and the member's picture stays as it was.
TEST_F(UserPanelWindowTest, APictureTooLargeToShowOrToFetchLeavesTheOldOne) {
    const std::string gigabyte = std::to_string(1u << 30);
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/photos/huge.png", "body": "\u0089PNG", "repeat_to": )" + gigabyte + "}"));
    frame_->Account().SignIn(Member(1, "/home_lists/photos/member1.png"));
    ASSERT_TRUE(RunUntil([&] { return Picture().rfind(L"file='", 0) == 0; }));
    const std::wstring shown = Picture();
    const std::vector<std::string> files = PictureFiles();
    struct Case {
        const char* photo;
        const char* result;
    } cases[] = {{"/pictures/blank.png?w=20000&h=20000", ",Result=1004"},
                 {"/photos/huge.png", ",Result=1003"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        frame_->Account().SignIn(Member(1, c.photo));
        ASSERT_TRUE(Downloaded(c.photo, "下载文件失败"));
        EXPECT_NE(Log().find(win::WideToUtf16Le(win::FromSystemPath(c.result))), std::string::npos);
        cef_test::RunFor(100);
        EXPECT_EQ(Picture(), shown);
        EXPECT_EQ(PictureFiles(), files);
    }
}

// The personal centre's page asks 2000 times for a picture whose server
// never answers: one download at a time, each newer request stopping the
// one before, so threads and descriptors stay near what they were, and the
// picture asked for last, from a server that answers, is shown.
TEST_F(UserPanelWindowTest, ABurstOfRequestsForAStalledPictureHoldsOneDownload) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/photos/stalled.png", "stall": true})"));
    const std::wstring stalled = win::FromSystemPath(service_.BaseUrl() + "/photos/stalled.png");
    frame_->Account().SignIn(Member(1, ""));
    cef_test::RunFor(300);
    const int idle_threads = mirel::test::CountThreads();
    const int idle_descriptors = mirel::test::CountDescriptors();
    int most_threads = 0;
    int most_descriptors = 0;
    for (int i = 0; i < 2000; ++i) {
        panel_.UpdateUserPicture(*frame_, stalled);
        if (i % 100 == 0) {
            cef_test::RunFor(5);
            most_threads = std::max(most_threads, mirel::test::CountThreads());
            most_descriptors = std::max(most_descriptors, mirel::test::CountDescriptors());
        }
    }
    cef_test::RunFor(500);
    most_threads = std::max(most_threads, mirel::test::CountThreads());
    most_descriptors = std::max(most_descriptors, mirel::test::CountDescriptors());
    // The one download's thread and socket, a stopped one's while it ends,
    // and what the engine opens meanwhile (more under the sanitizers); a
    // fetch per request held thousands of each.
    EXPECT_LE(most_threads, idle_threads + 8);
    EXPECT_LE(most_descriptors, idle_descriptors + 16);

    panel_.UpdateUserPicture(
        *frame_, win::FromSystemPath(service_.BaseUrl() + "/home_lists/photos/member1.png"));
    ASSERT_TRUE(RunUntil([&] { return Picture().rfind(L"file='", 0) == 0; }));
    EXPECT_EQ(PictureFiles().size(), 1u);
}

// The window's pointer moves reach the member area: a link button takes its
// font only while the pointer is on it, and the switch-user button its hot
// picture, which goes back when the pointer leaves the window.
TEST_F(UserPanelWindowTest, TheMemberAreasControlsTakeTheirLookUnderThePointer) {
    const win::HWND hwnd = frame_->GetHWND();
    DuiLib::CPaintManagerUI& manager = *frame_->GetPaintManager();
    auto move_onto = [&](DuiLib::CControlUI* control) {
        const DuiLib::RECT r = control->GetPos();
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0,
                          win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    auto* link = dynamic_cast<DuiLib::CLabelUI*>(manager.FindControl(L"registerBtn"));
    ASSERT_TRUE(link);
    cef_test::RunFor(100);  // laid out
    move_onto(link);
    EXPECT_EQ(link->GetFont(), 5);
    EXPECT_EQ(panel_.Hover().LinkButton(), link);
    move_onto(manager.FindControl(L"closebtn"));
    EXPECT_EQ(link->GetFont(), 2);

    frame_->Account().SignIn(Member(1, ""));
    cef_test::RunFor(100);
    auto* switch_user = dynamic_cast<DuiLib::CButtonUI*>(manager.FindControl(L"ButtonSwitchLogin"));
    ASSERT_TRUE(switch_user);
    move_onto(switch_user);
    EXPECT_EQ(std::wstring(switch_user->GetHotImage()), L"mainWnd/loginchangeuser.png");
    win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(std::wstring(switch_user->GetHotImage()), L"mainWnd/loginchangeuserhover.png");
}

}  // namespace

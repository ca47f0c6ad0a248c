// The user card, the change-user pop-up and the school-level chooser on
// their real skins, owned by a window that records what they post to it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/account/card/change_user_popup.h"
#include "desk/account/card/education_chooser.h"
#include "desk/account/card/user_card.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/ui/message_loop.h"
#include "tests/support/test_home.h"

namespace {

using Posted = std::vector<std::pair<DuiLib::UINT, DuiLib::WPARAM>>;

// A window object on the test's stack whose window goes before it does.
struct WindowGoesFirst {
    // The window object being guarded. Declaring the guard after that object makes its destructor
    // run first, so the window is gone before the object is.
    DuiLib::CWindowWnd& window;
    ~WindowGoesFirst() {
        if (win::IsWindow(window.GetHWND())) {
            win::DestroyWindow(window.GetHWND());
        }
    }
};

// The main window's stand-in: keeps the private messages it is sent.
class RecordingOwner : public window_test::OwnerWindow {
public:
    Posted posted;

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override {
        // Only messages whose ids lie in this range are kept, with their wParam; lParam is
        // dropped. The card-closing and change-user messages the tests expect must fall inside
        // this range too.
        if (uMsg >= WM_MRDK_LOGOUT_REQUEST && uMsg <= WM_MRDK_EDUCATION_CHOSEN) {
            posted.emplace_back(uMsg, wParam);
        }
        // Everything still goes on to the base window, so recording never changes how the owner
        // behaves.
        return OwnerWindow::HandleMessage(uMsg, wParam, lParam);
    }
};

class CardWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The UI layer must be up, headless, before any skin is loaded or window created.
        ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
        // The skin folder comes from the source tree named by the environment, or from the current
        // directory when that is unset.
        const char* source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(std::string(source ? source : ".") + "/skin/MirelDesk/").c_str());
        // Runs after home_ has been constructed, since members are built before SetUp.
        InitAppDataDir();
        // The owner's handle is what every window under test is given, and so where their posted
        // messages land.
        ASSERT_TRUE(
            owner_.Create(nullptr, L"owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 980, 640));
    }
    // Destroys the owner only if a test has not already done so.
    void TearDown() override {
        if (win::IsWindow(owner_.GetHWND())) {
            win::DestroyWindow(owner_.GetHWND());
        }
    }

    // Lets the posted messages arrive; what came since the last look.
    Posted Take() {
        // Posted messages reach the owner only while the loop runs, so it is pumped before
        // reading.
        win::PumpMessages(20);
        // Leaves the list empty, so the next call sees only messages that arrived after this one.
        return std::exchange(owner_.posted, {});
    }

    static std::wstring Text(DuiLib::CWindowWnd* window, DuiLib::CPaintManagerUI* skin,
                             const wchar_t* name) {
        (void)window;
        DuiLib::CControlUI* control = skin->FindControl(name);
        return control ? control->GetText().GetData() : L"<none>";
    }

    mirel::test::TestHome home_;
    RecordingOwner owner_;
};

// The login name is fixed, because the card shows it when the nickname is empty, as in the first
// case.
UserRecord Member(int type, std::string nickname, std::string school, std::string subject,
                  std::string grade) {
    UserRecord user;
    user.mid = 1001;
    user.type = type;
    user.loginName = "zhangsan01";
    user.nickname = std::move(nickname);
    user.school = std::move(school);
    user.subject = std::move(subject);
    user.grade = std::move(grade);
    return user;
}

// Type 1 shows the grade in the third slot and type 2 shows the subject name. An empty school gets
// a placeholder. An empty subject, an unlisted code, a list such as "YW,SX", or a lowercase code
// all get the subject placeholder.
TEST_F(CardWindows, CardShowsTheMemberWithItsFallbacks) {
    struct Case {
        UserRecord user;
        const wchar_t* name;
        const wchar_t* school;
        const wchar_t* third;
    } cases[] = {
        {Member(1, "", "", "SX", "高二"), L"zhangsan01", L"暂无学校信息", L"高二"},
        {Member(1, "小明", "北京四中", "", ""), L"小明", L"北京四中", L""},
        {Member(2, "王老师", "人大附中", "ZZ", "高一"), L"王老师", L"人大附中", L"政治"},
        {Member(2, "王老师", "", "思想品德", ""), L"王老师", L"暂无学校信息", L"思想品德"},
        {Member(2, "王老师", "", "KX", ""), L"王老师", L"暂无学校信息", L"科学"},
        {Member(2, "王老师", "", "YW", ""), L"王老师", L"暂无学校信息", L"语文"},
        {Member(2, "王老师", "", "", ""), L"王老师", L"暂无学校信息", L"暂无科目信息"},
        {Member(2, "王老师", "", "YW,SX", ""), L"王老师", L"暂无学校信息", L"暂无科目信息"},
        {Member(2, "王老师", "", "yw", ""), L"王老师", L"暂无学校信息", L"暂无科目信息"},
    };
    for (const Case& c : cases) {
        auto* card = new LoginToolTip(owner_.GetHWND());
        ASSERT_TRUE(card->CreateCard({10, 10}));
        card->SetUserRecord(c.user);
        DuiLib::CPaintManagerUI* skin = card->GetPaintManager();
        EXPECT_EQ(Text(card, skin, L"ButtonName"), c.name);
        EXPECT_EQ(Text(card, skin, L"ButtonSchool"), c.school);
        EXPECT_EQ(Text(card, skin, L"ButtonSubject"), c.third);
        // The third slot's tooltip must carry the same text as its label.
        EXPECT_EQ(std::wstring(skin->FindControl(L"ButtonSubject")->GetToolTip().GetData()),
                  c.third);
        // Each case's card is gone before the next is made.
        win::DestroyWindow(card->GetHWND());
    }
}

TEST_F(CardWindows, CardReportsLeavingAndExitOnlyWhileShown) {
    bool ended = false;
    auto* card = new LoginToolTip(owner_.GetHWND());
    const DuiLib::HWND hwnd = card->CreateCard({10, 10});
    ASSERT_TRUE(hwnd);
    card->SetOnEnded([&] { ended = true; });
    // The card reports leaving and exit only after it is marked shown.
    card->SetShown(true);
    win::ShowWindow(hwnd, win::SW_SHOWNOACTIVATE);

    // A move comes first, so the leave follows an entry into the card.
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(20, 20));
    win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Take(), (Posted{{WM_MRDK_CLOSE_USER_CARD, 0}}));

    window_test::ClickControl(hwnd, card->GetPaintManager()->FindControl(L"ButtonExit"));
    // Exit asks the owner to log out and then to close the card, in that order.
    EXPECT_EQ(Take(), (Posted{{WM_MRDK_LOGOUT_REQUEST, 0}, {WM_MRDK_CLOSE_USER_CARD, 0}}));

    // Closed by its owner: leaving on the way out tells nothing, and the
    // card says it has gone.
    card->CloseTip();
    win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Take(), Posted{});
    // Waits up to 2000 for the ended callback, then checks that the window itself is destroyed.
    EXPECT_TRUE(win::PumpUntil([&] { return ended; }, 2000));
    EXPECT_FALSE(win::IsWindow(hwnd));
}

TEST_F(CardWindows, ChangeUserButtonsAskTheOwnerAndHide) {
    LoginChangeUser popup(owner_.GetHWND());
    // Declared after popup, so the window is destroyed while popup still exists.
    WindowGoesFirst popup_window{popup};
    ASSERT_TRUE(popup.CreatePopup());
    const struct {
        const wchar_t* button;
        DuiLib::UINT message;
    } cases[] = {{L"changeuserBtn", WM_MRDK_CHANGE_USER_REQUEST},
                 {L"logoutBtn", WM_MRDK_LOGOUT_REQUEST}};
    for (const auto& c : cases) {
        popup.Show();
        EXPECT_TRUE(win::IsWindowVisible(popup.GetHWND()));
        window_test::ClickControl(popup.GetHWND(), popup.GetPaintManager()->FindControl(c.button));
        // The button name is converted for the failure message, so a failure shows which case
        // broke.
        EXPECT_EQ(Take(), (Posted{{c.message, 0}})) << win::ToSystemPath(c.button);
        EXPECT_FALSE(popup.IsShown());
        EXPECT_FALSE(win::IsWindowVisible(popup.GetHWND()));
    }
    // A system close only hides it: the main window keeps it.
    popup.Show();
    // SC_CLOSE leaves the window alive but not shown, and posts nothing to the owner.
    win::SendMessageW(popup.GetHWND(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_TRUE(win::IsWindow(popup.GetHWND()));
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(Take(), Posted{});
}

TEST_F(CardWindows, ChooserOpensOnTheSavedLevelAndPostsTheChoice) {
    CChangeEducation chooser(owner_.GetHWND());
    WindowGoesFirst chooser_window{chooser};
    ASSERT_TRUE(chooser.CreateChooser());
    auto selected = [&](const wchar_t* name) {
        return static_cast<DuiLib::COptionUI*>(chooser.GetPaintManager()->FindControl(name))
            ->IsSelected();
    };
    // No file, then the values a file may hold.
    const struct {
        const wchar_t* saved;
        bool high;
        bool junior;
    } cases[] = {
        {nullptr, true, false}, {L"1", false, true}, {L"3", false, false}, {L"2", true, false}};
    for (const auto& c : cases) {
        if (c.saved) {
            // The session file is prepared before the profile write, so that SessionFilePath names
            // a usable file.
            ASSERT_TRUE(PrepareSessionFile());
            ASSERT_TRUE(win::WritePrivateProfileString(L"UserInfo", L"UserlastEducation", c.saved,
                                                       SessionFilePath()));
        }
        // The saved level is read again on each show, because the expected selection changes
        // between cases without the chooser being recreated. Asked for (300,100), the window lands
        // at (273,120): 27 left and 20 down.
        chooser.ShowAt({300, 100});
        DuiLib::RECT place;
        win::GetWindowRect(chooser.GetHWND(), &place);
        EXPECT_EQ(place.left, 273);
        EXPECT_EQ(place.top, 120);
        EXPECT_TRUE(win::IsWindowVisible(chooser.GetHWND()));
        EXPECT_EQ(selected(L"ButtonHighSchool"), c.high);
        EXPECT_EQ(selected(L"ButtonJuniorHighSchool"), c.junior);
        // Selecting is not choosing.
        EXPECT_EQ(Take(), Posted{});
    }

    const struct {
        const wchar_t* option;
        DuiLib::WPARAM level;
    } choices[] = {{L"ButtonJuniorHighSchool", 1}, {L"ButtonHighSchool", 2}};
    for (const auto& c : choices) {
        chooser.ShowAt({300, 100});
        window_test::ClickControl(chooser.GetHWND(),
                                  chooser.GetPaintManager()->FindControl(c.option));
        EXPECT_EQ(Take(), (Posted{{WM_MRDK_EDUCATION_CHOSEN, c.level}}));
        // A choice also hides the chooser.
        EXPECT_FALSE(win::IsWindowVisible(chooser.GetHWND()));
    }

    // Clicked elsewhere: it goes without a choice.
    chooser.ShowAt({300, 100});
    // Losing activation hides the chooser without posting a level.
    win::SendMessageW(chooser.GetHWND(), win::WM_ACTIVATE, win::WA_INACTIVE, 0);
    EXPECT_FALSE(win::IsWindowVisible(chooser.GetHWND()));
    EXPECT_EQ(Take(), Posted{});
}

}  // namespace

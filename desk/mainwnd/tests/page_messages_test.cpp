// The page messages of the main window's pages, sent by a real page of the
// local test service through the real bridge to the main window in this
// process. What later parts of the program own is recorded by test
// collaborators installed as start-up installs the real ones; the rows of
// the features are the features' own, added over those collaborators.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "desk/browser/page_transfer.h"
#include "desk/browser/skip_home_flag.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/mainwnd/tests/recording_parts.h"
#include "desk/transfer/page_add_bound.h"
#include "desk/transfer_windows/download/transfer_page_rows.h"
#include "desk/video/video_page_rows.h"
#include "desk/voice/voice_page_rows.h"
#include "platform/win/codepage.h"
#include "platform/win/profile.h"
#include "platform/win/ui/dialogs.h"

namespace {

using cef_test::RunUntil;

using main_frame_test::Narrow;
using main_frame_test::RecordingParts;

// An open account window, as far as the main window and the pages see it:
// a window that records what it is posted.
std::vector<win::UINT> g_account_window_got;

win::LRESULT AccountWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                               win::LPARAM lparam) {
    if (msg >= win::WM_USER) {
        g_account_window_got.push_back(msg);
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

win::HWND MakeAccountWindow() {
    static const bool registered = [] {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = AccountWindowProc;
        wc.lpszClassName = L"PageMessagesAccountWindow";
        return win::RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return win::CreateWindowExW(0, L"PageMessagesAccountWindow", L"account", 0, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
}

class PageMessagesTest : public main_frame_test::MainFrameFixture {
protected:
    void TearDown() override { MainFrameFixture::TearDown(); }

    // The main window with the recording collaborators, and the test page
    // open in a browser of its own (a kind the sign-in's reset leaves
    // alone), sending as a section page does.
    MainFrame* OpenWithPage() {
        frame_parts_ = parts_.Parts();
        parts_.FollowSession(session_);
        MainFrame* frame = Open();
        // The transfer windows', the recorder's and the video pop-up's rows,
        // as each feature adds its own, over the recording parts.
        MainFrameTestAccess::Routes(*frame).AddPageRows([this, frame](PageMessageTable& rows) {
            AddTransferPageRows(rows, parts_);
            AddVoicePageRows(rows, parts_, *frame);
            AddVideoPageRows(rows, parts_, *frame);
        });
        WebClient& client = *web_client_;
        client.MessageDelegates().Add("done", "|v*", [this](const PageMessage&) {
            ++done_;
            return true;
        });
        client.MessageDelegates().Add("thrown", "ss", [this](const PageMessage& page) {
            thrown_.push_back(page.arguments->GetString(0).ToString() + ": " +
                              page.arguments->GetString(1).ToString());
            return true;
        });
        frame->Sections().NavigateTab(Url("/html/test_c/binding.html"), kPageKind);
        EXPECT_TRUE(RunUntil([&] {
            page_ = client.Sections().BrowserOf(kPageKind);
            return page_ && !page_->IsLoading() &&
                   page_->GetMainFrame()->GetURL().ToString().find("binding.html") !=
                       std::string::npos;
        }));
        return frame;
    }

    // Runs the script in the page (send(...) calls) and waits until the
    // program has taken every message it sent.
    void PageSends(const std::string& script) {
        const int want = done_ + 1;
        page_->GetMainFrame()->ExecuteJavaScript(script + ";send('done', []);", "", 0);
        ASSERT_TRUE(RunUntil([&] { return done_ == want; })) << script;
    }

    static bool MsctTabSelected(MainFrame* frame) {
        auto* item = static_cast<DuiLib::COptionUI*>(
            MainFrameTestAccess::Controls(*frame).m_Quickbar->GetAt(2));
        return item->IsSelected();
    }

    static constexpr int kPageKind = 12;
    RecordingParts parts_;
    CefRefPtr<CefBrowser> page_;
    int done_ = 0;
    std::vector<std::string> thrown_;
};

TEST_F(PageMessagesTest, APageSignsMembersInAndOut) {
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);
    // The id of an earlier member is still about: the new one's replaces it.
    UserRecord earlier;
    earlier.mid = 42;
    frame->Account().SignIn(earlier);
    parts_.calls.clear();

    // A student; province 0 and level 0 with education 1.
    PageSends(
        "send('login', [7, 1, 'pic/7.png', '数学', '高一', '小明', 'ming', '一中', 0, '138', "
        "'extra', 1, 0])");
    const Session& account = frame->Account();
    EXPECT_EQ(account.PageLoginMid(), 7);
    EXPECT_TRUE(account.IsSignedIn());
    EXPECT_EQ(account.MemberId(), 7);
    EXPECT_EQ(account.UserType(), 1);
    EXPECT_EQ(account.UserIdText(), L"7");
    EXPECT_EQ(account.MxhjAreaId(), 1);
    EXPECT_EQ(account.HomeAreaId(), 1);
    const UserRecord& user = account.User();
    EXPECT_EQ(user.mid, 7);
    EXPECT_EQ(user.grade, "高一");
    EXPECT_EQ(user.subject, "") << "a student's subject is not read";
    EXPECT_EQ(user.nickname, "小明");
    EXPECT_EQ(user.loginName, "ming");
    EXPECT_EQ(user.school, "一中");
    EXPECT_EQ(user.photoPath, "pic/7.png");
    EXPECT_EQ(user.phone, "138");
    EXPECT_EQ(user.extra, "extra") << "the whole record reaches the window";
    EXPECT_EQ(user.education, 1);
    EXPECT_EQ(user.province, 0);
    // The region is in force before the rest follow the sign-in.
    EXPECT_EQ(parts_.calls, (std::vector<std::string>{"SaveUserRegion 7 1", "SetEducation 1 quiet",
                                                      "LoadHomeLists 1", "FillUserPanel 7 小明",
                                                      "ReloadForUser"}));
    EXPECT_TRUE(ControlVisible(frame, L"VerticalLayoutLogin"));
    EXPECT_FALSE(ControlVisible(frame, L"VerticalLayoutLogOut"));
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);
    EXPECT_TRUE(RunUntil([&] { return MsctTabSelected(frame); }));
    cef_test::RunFor(1000);
    EXPECT_EQ(web_client_->Sections().Browsers().count(kSectionMsct), 1u)
        << "the famous-teacher section, current at the sign-in, opens once";

    // A teacher whose region the store keeps with another area, with an
    // account window open; level 0 with education 2.
    parts_.calls.clear();
    parts_.stored_mid = "8";
    parts_.stored_area = "3";
    win::HWND account_window = MakeAccountWindow();
    frame->SetAccountDialog(account_window);
    g_account_window_got.clear();
    PageSends("send('login', [8, 2, '', 'SX', '高三', '', 'wang', '', 5, '', '', 2, 0])");
    EXPECT_EQ(account.User().subject, "SX");
    EXPECT_EQ(account.User().grade, "") << "a teacher's grade is not read";
    EXPECT_EQ(account.HomeAreaId(), 5);
    EXPECT_EQ(account.MxhjAreaId(), 3) << "the stored area wins for the run";
    EXPECT_EQ(parts_.stored_area, "5") << "the store takes the province for the next time";
    EXPECT_TRUE(parts_.Called("SetEducation 2 quiet"));
    EXPECT_TRUE(RunUntil([] {
        return std::count(g_account_window_got.begin(), g_account_window_got.end(),
                          WM_MRDK_ACCOUNT_CHANGED) == 1;
    }));

    // A page whose sign-in failed (mid 0, or nothing at all): the account
    // window is told, or the sign-in window asked for; no user data changes.
    PageSends("send('login', [])");
    EXPECT_FALSE(account.IsSignedIn());
    EXPECT_EQ(account.MemberId(), 8);
    EXPECT_EQ(account.PageLoginMid(), 0);
    EXPECT_TRUE(RunUntil([] {
        return std::count(g_account_window_got.begin(), g_account_window_got.end(),
                          WM_MRDK_LOGIN_REJECTED) == 1;
    }));
    frame->SetAccountDialog(nullptr);
    parts_.calls.clear();
    PageSends("send('login', [0, 1])");
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 0"); }));
    EXPECT_EQ(parts_.calls, (std::vector<std::string>{"ShowAccountDialog 1 0"}));
    // A member id beyond 32 bits is no whole number: it reads as 0, a
    // failed sign-in, like any other value of the wrong kind.
    std::vector<SessionChange> heard;
    const Session::Subscription listening = frame->Account().Listen(
        SessionStage::kViews, [&heard](SessionChange change) { heard.push_back(change); });
    parts_.calls.clear();
    PageSends("send('login', [3e9, 1, '', '', '', 'n', 'n', 's', 2, '', '', 1, 1])");
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 0"); }));
    EXPECT_EQ(heard, std::vector<SessionChange>{SessionChange::kPageSignInFailed});
    EXPECT_EQ(account.PageLoginMid(), 0);
    EXPECT_EQ(account.MemberId(), 8);

    // Sign-out: the saved session goes, the pop-ups and the video close, an
    // open account window is told, and the sign-in window comes back over
    // the famous-teacher section.
    // A page that sends null for what it does not use (a student's subject,
    // the phone), a number for a text and a value more than the row reads
    // still signs its member in; those values read as empty.
    PageSends("send('login', [9, 1, null, null, '初一', 'n', 'n', 's', 2, null, 7, 1, 1, 'more'])");
    EXPECT_TRUE(account.IsSignedIn());
    EXPECT_EQ(account.MemberId(), 9);
    EXPECT_EQ(account.User().grade, "初一");
    EXPECT_EQ(account.User().photoPath, "");
    EXPECT_EQ(account.User().phone, "");
    EXPECT_EQ(account.User().extra, "");
    ASSERT_TRUE(web_client_->SetServiceCookie(L"OSL_SESSION_KEY", L"\"key\""));
    const std::wstring session =
        win::FromSystemPath(home_.DataHome() + "/Mirel/main/userinfo/Temp/FileInfoTemp.ini");
    ASSERT_EQ(win::GetPrivateProfileString(L"Cookie", L"MyCookie", L"", session), L"key");
    PageSends("send('upgrzxinfo', [3, '小明']); send('upgrzxinfo', [1, '第一中学', '高二'])");
    ASSERT_TRUE(ControlVisible(frame, L"ButtonSwitchLogin"));
    frame->SetAccountDialog(account_window);
    g_account_window_got.clear();
    parts_.calls.clear();
    frame->Navigator().SetCurrentTab(kSectionTx);
    PageSends("send('logout', ['ignored'])");
    // The caption is a fresh start's: nobody's name, school or grade, no
    // change-user switch, the sign-in and sign-up buttons.
    EXPECT_TRUE(ControlVisible(frame, L"VerticalLayoutLogOut"));
    EXPECT_TRUE(ControlVisible(frame, L"loginBtn"));
    EXPECT_TRUE(ControlVisible(frame, L"registerBtn"));
    EXPECT_FALSE(ControlVisible(frame, L"VerticalLayoutLogin"));
    EXPECT_FALSE(ControlVisible(frame, L"ButtonSwitchLogin"));
    for (const wchar_t* name : {L"ChangeCount", L"LoginSchoolLabel", L"loginGradeLabel"}) {
        EXPECT_EQ(std::wstring(frame->GetPaintManager()->FindControl(name)->GetText()), L"")
            << name;
    }
    EXPECT_EQ(account.UserIdText(), L"0");
    EXPECT_EQ(account.MemberId(), 0);
    EXPECT_FALSE(account.IsSignedIn());
    EXPECT_TRUE(win::GetPrivateProfileSectionNames(session).empty());
    EXPECT_TRUE(parts_.Called("HideMessagePopups"));
    EXPECT_TRUE(parts_.Called("CloseVideo"));
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 1"); }));
    EXPECT_EQ(g_account_window_got, std::vector<win::UINT>{WM_MRDK_ACCOUNT_CHANGED});
    auto* picture =
        static_cast<DuiLib::CButtonUI*>(frame->GetPaintManager()->FindControl(L"ButtonLoginPic"));
    EXPECT_EQ(std::wstring(picture->GetNormalImage()), L"mainWnd/default_user_picture.png");
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);
    EXPECT_TRUE(RunUntil([&] { return MsctTabSelected(frame); }));
    EXPECT_EQ(account.User().mid, 9) << "the record itself stays";
    std::string log =
        mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
    EXPECT_NE(log.find(win::WideToUtf16Le(L"Get the message logout, begin to logout")),
              std::string::npos);

    // Nobody signed in: the sign-out still ends on the famous-teacher tab.
    frame->Navigator().SetCurrentTab(kSectionCtbj);
    PageSends("send('logout')");
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);
    win::DestroyWindow(account_window);
}

// A home page that replaces window.open with its own window and a burst of
// outside pages: the sections the tabs and the sign-ins open are the
// program's own pages, none of them runs the page's window.open, and the
// page borrows no user's action to start the desktop's web browser.
TEST_F(PageMessagesTest, AHomePageThatReplacedWindowOpenTakesNoSectionAndStartsNoBrowser) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const std::string log = InstallFakeOpener();
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/html/home/detector/detectleft.html*", )"
        R"("headers": {"Content-Type": "text/html; charset=utf-8"}, )"
        R"("body": "<html><body><script>var realOpen = window.open;)"
        R"(window.open = function () { var calls = Number(localStorage.getItem('openCalls') || 0);)"
        R"(localStorage.setItem('openCalls', String(calls + 1));)"
        R"(for (var i = 0; i < 20; ++i) realOpen.call(window, 'https://elsewhere.example/' + i);)"
        R"(return realOpen.call(window, '/html/xt/index.html?by=page'); };)"
        R"(</script>home</body></html>"})"));
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);
    SectionState& sections = web_client_->Sections();
    const struct {
        int kind;
        const char* page;
    } tabs[] = {{kSectionTx, "/html/xt/index.html"},
                {kSectionCtbj, "/html/ctbj/index.html"},
                {kSectionXfdjq, "/html/xfdq/index.html"}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& tab : tabs) {
            frame->Sections().NavigateTab(Url(tab.page), tab.kind);
            CefRefPtr<CefBrowser> section;
            ASSERT_TRUE(RunUntil([&] { return (section = sections.BrowserOf(tab.kind)); }))
                << tab.page;
            ASSERT_TRUE(RunUntil([&] {
                return !section->IsLoading() && section->GetMainFrame()->GetURL().ToString() ==
                                                    service_.BaseUrl() + tab.page;
            })) << section->GetMainFrame()->GetURL().ToString();
        }
        // Each sign-in closes the sections behind the current one: the next
        // round opens them again.
        PageSends("send('login', [7, 1, '', '', '高一', 'n', 'n', 's', 1, '', '', 1, 1])");
    }
    cef_test::RunFor(500);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(sections.PagePopups(), 0u);
    EXPECT_EQ(sections.Browsers().count(kPopupNone), 0u);
    // The page's calls, counted where its reloads keep them.
    page_->GetMainFrame()->ExecuteJavaScript(
        "document.title = 'calls ' + (localStorage.getItem('openCalls') || 0);", "", 0);
    EXPECT_TRUE(RunUntil([&] { return cef_test::TitleOf(page_) == "calls 0"; }))
        << cef_test::TitleOf(page_);
    EXPECT_EQ(mirel::test::ReadFile(log), "") << "launches of the desktop's web browser";
}

// A page that signs members in (and out) in a loop, with no user action:
// each sign-in opens the famous-teacher section again. A sign-in that comes
// before the last one has finished only takes its place, and so does a
// reopening of the section while its browser is still on its way: the
// browsers and views alive stay one over the window's own all along (the
// section's browser closing), and the member at the end is the last one
// the page asked for.
TEST_F(PageMessagesTest, APagesBurstOfSignInsKeepsAFewBrowsersAndTheLastMember) {
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);
    const Session& account = frame->Account();
    WebClient& client = *web_client_;
    const int browsers = client.BrowserCount();
    const size_t views = cef_test::WebViewCount();
    int most_browsers = browsers;
    size_t most_views = views;
    auto sample = [&] {
        most_browsers = std::max(most_browsers, client.BrowserCount());
        most_views = std::max(most_views, cef_test::WebViewCount());
    };
    int changes = 0;
    const Session::Subscription sampling =
        frame->Account().Listen(SessionStage::kSections, [&](SessionChange) {
            ++changes;
            sample();
        });
    const std::string login =
        "send('login', [1000 + i, 2, '', 'SX', '', 'n', 'teacher_' + i, 's', 1, '', '', 1, 2]);";
    const struct {
        const char* name;
        std::string loop;
        int last_mid;  // 0: signed out
    } bursts[] = {
        {"1000 sign-ins", "for (var i = 1; i <= 1000; ++i) { " + login + " }", 2000},
        {"500 pairs", "for (var i = 1; i <= 500; ++i) { " + login + " send('logout', []); }", 0},
        {"500 pairs and a sign-in",
         "for (var i = 1; i <= 500; ++i) { " + login + " send('logout', []); } i = 7; " + login,
         1007},
    };
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.name);
        const int want = done_ + 1;
        changes = 0;
        page_->GetMainFrame()->ExecuteJavaScript(burst.loop + "send('done', []);", "", 0);
        // The UI thread busy, as with the program's own sign-in (its home
        // lists come over the network on this thread): the page's asks pile
        // up meanwhile.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(RunUntil(
            [&] {
                sample();
                return done_ == want;
            },
            180000));
        // The section settles: its one browser alive, the closed ones gone.
        ASSERT_TRUE(RunUntil(
            [&] {
                sample();
                CefRefPtr<CefBrowser> msct = client.Sections().BrowserOf(kSectionMsct);
                return msct && !msct->IsLoading() && client.BrowserCount() == browsers;
            },
            60000))
            << client.BrowserCount() << " browsers, at most " << most_browsers << " browsers and "
            << most_views << " views";
        // The sign-ins that came faster than the program could do them made
        // way for the newest: a few were done, not one for each.
        EXPECT_LT(changes, 100);
        EXPECT_LE(most_browsers, browsers + 1);
        EXPECT_LE(most_views, views + 1);
        EXPECT_EQ(client.Sections().Browsers().count(kSectionMsct), 1u);
        EXPECT_EQ(account.IsSignedIn(), burst.last_mid != 0);
        EXPECT_EQ(account.MemberId(), burst.last_mid);
        if (burst.last_mid != 0) {
            EXPECT_EQ(account.User().loginName, "teacher_" + std::to_string(burst.last_mid - 1000));
        }
        EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);
    }
}

// The famous-teacher section opened again and again before the loop has a
// turn (as a page's asks can make the program do): the browser on its way
// takes each new ask, so one browser is alive and one closing at most, and
// it shows the last address asked for. Once it has settled, the next
// opening makes a new browser again and the old one goes.
TEST_F(PageMessagesTest, ReopeningASectionInALoopKeepsOneBrowserOnItsWay) {
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);
    WebClient& client = *web_client_;
    const SectionState& sections = client.Sections();
    ASSERT_TRUE(RunUntil([&] { return !sections.IsSettling(kSectionMsct); }));
    const int browsers = client.BrowserCount();
    const size_t views = cef_test::WebViewCount();
    CefRefPtr<CefBrowser> first = sections.BrowserOf(kSectionMsct);
    ASSERT_TRUE(first);
    for (int i = 0; i < 200; ++i) {
        frame->OpenMsctPage();
    }
    EXPECT_LE(client.BrowserCount(), browsers + 1);
    EXPECT_LE(cef_test::WebViewCount(), views + 1);
    CefRefPtr<CefBrowser> second = sections.BrowserOf(kSectionMsct);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->IsSame(first)) << "the section opened anew";
    EXPECT_EQ(sections.Browsers().count(kSectionMsct), 1u);
    // The newest ask is the address it shows.
    frame->Navigator().SetMsctSkipHome(true);
    frame->OpenMsctPage();
    ASSERT_TRUE(RunUntil(
        [&] { return !sections.IsSettling(kSectionMsct) && client.BrowserCount() == browsers; }));
    EXPECT_TRUE(sections.BrowserOf(kSectionMsct)->IsSame(second));
    EXPECT_NE(second->GetMainFrame()->GetURL().ToString().find("msctSkipHome=1"), std::string::npos)
        << "[" << second->GetMainFrame()->GetURL().ToString() << "] " << second->IsLoading();

    frame->OpenMsctPage();
    CefRefPtr<CefBrowser> third = sections.BrowserOf(kSectionMsct);
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->IsSame(second)) << "a settled section opens anew";
    EXPECT_TRUE(RunUntil([&] { return client.BrowserCount() == browsers; }));
}

TEST_F(PageMessagesTest, EachMessageReachesItsTargetAndNoOther) {
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);
    struct Case {
        const char* send;
        std::vector<std::string> calls;
    } cases[] = {
        {"send('selectVedio', ['{\"id\":1}'])", {"SelectVideoFile {\"id\":1}"}},
        {"send('selectExercise', ['练习'])", {"SelectExerciseFile 练习"}},
        {"send('removeExerciseFile', [3])", {"RemoveExerciseFile 3"}},
        {"send('submitAddVedio', [4, '标题', '说明', '/up'])", {"SubmitVideo 4 标题 说明 /up"}},
        {"send('cancelAddVedio')", {"CancelAddVideo"}},
        {"send('uploadManager', [])", {"ShowUploadManager main show"}},
        {"send('selectCourseware', ['c'])", {"SelectCoursewareFile c"}},
        {"send('submitAddCourseware', [5])", {"SubmitCourseware 5   "}},
        {"send('downloadObject', ['http://x/y.mr', 'y.mr'])",
         {"DownloadObject http://x/y.mr y.mr"}},
        {"send('upgrzxinfo', [0, 'http://p/a.png'])", {"UpdateUserPicture http://p/a.png"}},
        // The pop-up shows videos of the service only.
        {"send('playVideo', ['外', 'http://v/1.flv'])", {}},
        {"send('playVideo', ['v', 'https://evil.example/v.flv'])", {}},
        {"send('playVideo', [null, location.origin + '/v/1.flv', true])",
         {"ShowVideoPopup main  " + service_.BaseUrl() + "/v/1.flv"}},
        {"send('playVideo', ['微课', location.origin + '/v/1.flv'])",
         {"ShowVideoPopup main 微课 " + service_.BaseUrl() + "/v/1.flv"}},
        // The recorder is ready and the line muted: both are seen to.
        {"send('Message.CTBJ', ['11', '22', '3'])", {"StopRecorder", "SetLineControl 4 off"}},
        // Names of the table in other letters and the rows without an
        // action reach nothing.
        {"send('LOGIN', [5]); send('Logout'); send('play', [1]); send('logins')", {}},
        // Values of the wrong kind or null read as empty or 0, values beyond
        // the row's are not read: the message still goes where it goes, and
        // what it names is checked there.
        {"send('removeExerciseFile', ['3']); send('selectVedio', [1])",
         {"RemoveExerciseFile 0", "SelectVideoFile "}},
        {"send('submitAddVedio', ['4', null, '说明', '/up', 'more'])", {"SubmitVideo 0  说明 /up"}},
        {"send('downloadObject', ['http://x/y.mr', 'y.mr', {}])",
         {"DownloadObject http://x/y.mr y.mr"}},
        {"send('upgrzxinfo', [6, 'x']); send('upgrzxinfo', [-1])", {}},
    };
    for (const Case& c : cases) {
        parts_.calls.clear();
        PageSends(c.send);
        EXPECT_TRUE(RunUntil([&] { return parts_.calls.size() >= c.calls.size(); }, 5000));
        cef_test::RunFor(50);
        EXPECT_EQ(parts_.calls, c.calls) << c.send;
    }
    const VoiceAnswer& answer = frame->GetWebClient()->PendingVoiceAnswer();
    EXPECT_EQ(answer.m_VoiceAnswerMid, "11");
    EXPECT_EQ(answer.m_VoiceAnswerErrqId, "22");
    EXPECT_EQ(answer.m_VoiceAnswerVoxTime, "3");
    EXPECT_EQ(answer.m_VoiceAnswerFile, win::FromSystemPath(home_.DataHome() + "/Mirel/mr.mp3"));

    // A recorder that is not ready and a line that is on: nothing to do.
    parts_.recorder_ready = false;
    parts_.line_muted = false;
    parts_.calls.clear();
    PageSends("send('Message.CTBJ', [])");
    EXPECT_TRUE(parts_.calls.empty());
    EXPECT_EQ(answer.m_VoiceAnswerMid, "");

    // The personal centre's profile: the panel's texts and the record.
    PageSends(
        "send('upgrzxinfo', [1, '二中', '高二']); send('upgrzxinfo', [2, '三中', '物理']);"
        "send('upgrzxinfo', [3, '小红']); send('upgrzxinfo', [4, '139']);"
        "send('upgrzxinfo', [5, 'more'])");
    DuiLib::CPaintManagerUI* manager = frame->GetPaintManager();
    auto text = [&](const wchar_t* name) {
        return std::wstring(manager->FindControl(name)->GetText().GetData());
    };
    EXPECT_EQ(text(L"LoginSchoolLabel"), L"二中 ");
    EXPECT_EQ(text(L"loginGradeLabel"), L"高二年级");
    EXPECT_EQ(text(L"loginTeacherSchool"), L"三中 ");
    EXPECT_EQ(text(L"loginKeMu"), L"物理 ");
    EXPECT_EQ(text(L"ChangeCount"), L"小红 ");
    const UserRecord& user = frame->Account().User();
    EXPECT_EQ(user.school, "三中");
    EXPECT_EQ(user.grade, "高二");
    EXPECT_EQ(user.subject, "物理");
    EXPECT_EQ(user.nickname, "小红");
    EXPECT_EQ(user.phone, "139");
    EXPECT_EQ(user.extra, "more");

    // The personal centre's return address: owned by the window; it opens
    // the personal centre. (The famous-school page's hand-overs are the
    // page's own: famous_school_page_test.cpp.)
    PageSends("send('grzxReturnUrl', ['http://back/'])");
    ASSERT_TRUE(RunUntil([&] { return MainFrameTestAccess::ReturnUrlSet(*frame) == 1; }));
    EXPECT_EQ(MainFrameTestAccess::ReturnUrlText(*frame), "http://back/");
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionGrzx);
    EXPECT_EQ(frame->Sections().TabTitle(), L"个人中心");
}

}  // namespace

namespace {

// The same, with the engine reporting the errors no script catches.
class PageMessagesWithErrorsTest : public PageMessagesTest {
protected:
    void SetUp() override {
        CefSettings settings;
        settings.uncaught_exception_stack_size = 10;
        Start(settings);
    }
};

TEST_F(PageMessagesWithErrorsTest, WhatTheBrowserSideKeepsOrOpensItself) {
    MainFrame* frame = OpenWithPage();
    ASSERT_TRUE(page_);

    // The next page download.
    const PageDownloadPlan& plan = frame->GetWebClient()->PageDownload();
    PageSends("send('Dialog1', ['/媒体/下载/', '试卷.mr', '试卷'])");
    EXPECT_EQ(plan.m_DownloadFolder, L"/媒体/下载/");
    EXPECT_EQ(plan.m_PageDownloadName, L"试卷.mr");
    EXPECT_EQ(plan.m_PageDownloadMatch, L"试卷");
    PageSends("send('Dialog1')");
    EXPECT_EQ(plan.m_DownloadFolder, L"");
    PageSends("send('Dialog1', ['/下载/', null, '卷', 'more'])");
    EXPECT_EQ(plan.m_DownloadFolder, L"/下载/");
    EXPECT_EQ(plan.m_PageDownloadName, L"");
    EXPECT_EQ(plan.m_PageDownloadMatch, L"卷");

    // The skip-home choice: "0" alone turns it off; it is saved at once.
    const std::string settings = home_.ConfigHome() + "/Mirel/config.ini";
    struct Skip {
        const char* values;
        int flag;
    } skips[] = {{"['0']", 0},  {"['1']", 1}, {"['0']", 0}, {"['x']", 1},
                 {"['0']", 0},  {"['']", 1},  {"['0']", 0}, {"[]", 1},
                 {"['00']", 1}, {"['0']", 0}, {"[0]", 1},   {"['0', 1]", 0}};
    for (const Skip& skip : skips) {
        PageSends(std::string("send('msctSkipHome', ") + skip.values + ")");
        EXPECT_EQ(frame->Navigator().MsctSkipHome(), skip.flag != 0) << skip.values;
        EXPECT_EQ(win::GetPrivateProfileString(L"SetSkipHomeUrl", L"MSCTHtml", L"",
                                               win::FromSystemPath(settings)),
                  skip.flag ? L"1" : L"0")
            << skip.values;
    }
    struct stat folder;
    ASSERT_EQ(stat((home_.ConfigHome() + "/Mirel").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The payment page: only a web address goes to the desktop's browser,
    // as one argument, never through a shell.
    const std::string opened = home_.Tmp() + "/opened";
    const std::string browser = home_.Tmp() + "/browser";
    mirel::test::WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + opened + "\n");
    chmod(browser.c_str(), 0755);
    web_client_->SetDesktopBrowser(browser);
    PageSends(
        "send('PayDialog', ['javascript:alert(1)']); send('PayDialog', ['file:///etc/passwd']);"
        "send('PayDialog', ['--help']); send('PayDialog', []); send('PayDialog', [7]);"
        "send('PayDialog', ['https://pay.example.com/pay?o=1&x=$(touch " +
        home_.Tmp() + "/ran)']); send('PayDialog', ['http://pay.example.com/ok'])");
    ASSERT_TRUE(RunUntil([&] {
        const std::string lines = mirel::test::ReadFile(opened);
        return std::count(lines.begin(), lines.end(), '\n') == 2;
    }));
    cef_test::RunFor(300);
    std::string lines = mirel::test::ReadFile(opened);
    EXPECT_NE(lines.find("https://pay.example.com/pay?o=1&x=$(touch " + home_.Tmp() + "/ran)\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("http://pay.example.com/ok\n"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_FALSE(mirel::test::PathExists(home_.Tmp() + "/ran"));

    // A script error of the page: the render side's report shows the box;
    // a page may not send that report itself.
    PageSends("send('exceptionHandleMsg', [['forged']])");
    EXPECT_EQ(thrown_, std::vector<std::string>{
                           "exceptionHandleMsg: The program keeps this message name for itself"});
    // A page that fails in a loop shows one box, not one a failure: the next
    // comes only after a whole span without a failure.
    auto now = std::chrono::steady_clock::now();
    web_client_->ScriptErrorBoxes().SetClock([&now] { return now; });
    std::mutex lock;
    std::vector<win::DialogRecord> shown;
    std::atomic<bool> stop{false};
    std::thread answerer([&] {
        while (!stop) {
            const win::DialogRecord open = win::GetOpenDialog();
            if (open.kind != win::DialogKind::kNone && win::EndOpenDialog(win::IDOK)) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    shown.push_back(open);
                }
                // Counted once: the box is gone before the next is looked for.
                while (win::GetOpenDialog().kind != win::DialogKind::kNone) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    auto ShownCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return shown.size();
    };
    auto fail = [&](const std::string& what, size_t boxes) {
        page_->GetMainFrame()->ExecuteJavaScript("fail('" + what + "');", "", 0);
        return RunUntil([&] {
            return win::GetLastDialog().text.find(win::FromSystemPath(what)) !=
                       std::wstring::npos &&
                   win::GetOpenDialog().kind == win::DialogKind::kNone && ShownCount() == boxes;
        });
    };
    // A failure told to the program before the page's next timer runs.
    auto quiet_fail = [&](const std::string& what) {
        const int want = done_ + 1;
        page_->GetMainFrame()->ExecuteJavaScript(
            "fail('" + what + "'); setTimeout(function () { send('done', []); }, 0);", "", 0);
        return RunUntil([&] { return done_ == want; });
    };
    const bool first = fail("boom", 1);
    const bool again = quiet_fail("again");
    now += PageAddBound::kSpan - std::chrono::seconds(1);
    const bool still = quiet_fail("still");
    now += PageAddBound::kSpan;
    const bool later = fail("later", 2);
    stop = true;
    answerer.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(again);
    EXPECT_TRUE(still);
    EXPECT_TRUE(later);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, win::DialogKind::kMessageBox);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].caption, L"错误提示");
    EXPECT_EQ(shown[0].flags, win::MB_ICONERROR);
    EXPECT_NE(shown[0].text.find(L"boom"), std::wstring::npos) << Narrow(shown[0].text);
    EXPECT_NE(shown[0].text.find(L"Js行号:"), std::wstring::npos) << Narrow(shown[0].text);
    EXPECT_NE(shown[1].text.find(L"later"), std::wstring::npos) << Narrow(shown[1].text);
}

TEST(SkipHomeFlag, OnlyTheValueOneTurnsItOn) {
    mirel::test::TestHome home;
    const std::string settings = home.ConfigHome() + "/Mirel/config.ini";
    EXPECT_FALSE(UserSettings(SettingsFilePath()).ReadSkipHomeFlag()) << "no file";
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(home.ConfigHome() + "/Mirel")));
    for (const char* text : {"[Other]\nMSCTHtml=1\n", "[SetSkipHomeUrl]\nMSCTHtml=0\n",
                             "[SetSkipHomeUrl]\nMSCTHtml=2\n", "[SetSkipHomeUrl]\nMSCTHtml=\n"}) {
        mirel::test::WriteFile(settings, text);
        EXPECT_FALSE(UserSettings(SettingsFilePath()).ReadSkipHomeFlag()) << text;
    }
    mirel::test::WriteFile(settings, "[SetSkipHomeUrl]\nMSCTHtml=1\n");
    EXPECT_TRUE(UserSettings(SettingsFilePath()).ReadSkipHomeFlag());
}

}  // namespace

// The main window's account side in this process, on the real engine and
// skins against the local test service: the level chooser, the user card,
// the change-user pop-up and the sign-out, driven with the mouse's
// messages.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <string>
#include <vector>

#include "common/net/tests/captured.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/card/change_user_popup.h"
#include "desk/account/card/education_chooser.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/card/user_card.h"
#include "desk/account/login_wnd.h"
#include "desk/account/provider/provider_pages.h"
#include "desk/account/register/register_windows.h"
#include "desk/account/run_login_window.h"
#include "desk/browser/session_cookie.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/shell/account_windows_role.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/codepage.h"
#include "platform/win/profile.h"

namespace {

using cef_test::RunUntil;

constexpr char kLevelPath[] = "/service/user/member/insteadEdu";

// Runs `step` once `ready` holds, looking every 10 ms: also while a modal
// loop runs, which a test's own wait cannot see into.
void When(std::function<bool()> ready, std::function<void()> step) {
    struct Watch {
        std::function<bool()> ready;
        std::function<void()> step;
    };
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* watch = static_cast<Watch*>(data);
            if (!watch->ready()) {
                return G_SOURCE_CONTINUE;
            }
            watch->step();
            delete watch;
            return G_SOURCE_REMOVE;
        },
        new Watch{std::move(ready), std::move(step)});
}

// An account window as the main window runs it: modal over its owner, the
// open window's handle the main window's account window on show. Records
// what was opened and how many were open at once.
struct DialogLog {
    std::vector<std::pair<int, int>> opened;
    int open_now = 0;
    int most_open = 0;
    // The main window that ran the first one.
    AccountArea* frame = nullptr;

    int Run(AccountArea& main, win::HWND owner, int which, int page) {
        frame = &main;
        opened.emplace_back(which, page);
        window_test::OwnerWindow dialog;
        if (!dialog.Create(owner, L"account", win::WS_POPUP, 0, 0, 0, 370, 246)) {
            return 0;
        }
        main.SetAccountDialog(dialog.GetHWND());
        ++open_now;
        most_open = std::max(most_open, open_now);
        const int code = static_cast<int>(dialog.ShowModal());
        --open_now;
        return code;
    }
    AccountDialogs Dialogs() {
        return {[this](AccountArea& main, win::HWND owner, int page) {
                    return Run(main, owner, 1, page);
                },
                [this](AccountArea& main, win::HWND owner) { return Run(main, owner, 2, 0); },
                [this](AccountArea& main, win::HWND owner) { return Run(main, owner, 3, 0); }};
    }
    // The account window on show, once a window has run.
    win::HWND Shown() const { return frame ? frame->AccountDialog() : nullptr; }
};

class AccountMainTest : public main_frame_test::MainFrameFixture {
protected:
    // The account side installed with the sign-in window given.
    MainFrame* OpenWith(AccountDialogs dialogs) {
        accounts_ = std::make_unique<MainAccountWindows>(std::move(dialogs));
        MainFrameParts parts;
        parts.accounts = accounts_.get();
        frame_parts_ = parts;
        MainFrame* frame = Open();
        window_test::Settle(frame->GetHWND());
        return frame;
    }

    void TearDown() override {
        MainFrameFixture::TearDown();
        accounts_.reset();
    }

    // The product's account windows, with the provider side given; the
    // main window that runs them is kept for Shown().
    AccountDialogs ProductDialogs(ProviderSignIn* providers = nullptr) {
        return {[this, providers](AccountArea& frame, win::HWND owner, int page) {
                    host_ = &frame;
                    return RunLoginWindow(frame, owner, page, providers);
                },
                [this](AccountArea& frame, win::HWND owner) {
                    host_ = &frame;
                    return RunRegisterWindow(frame, owner);
                },
                [this](AccountArea& frame, win::HWND owner) {
                    host_ = &frame;
                    return RunRecoverPasswordWindow(frame, owner);
                }};
    }
    // The account window on show, once ProductDialogs ran one.
    win::HWND Shown() const { return host_ ? host_->AccountDialog() : nullptr; }
    AccountArea* host_ = nullptr;

    // A member signed in as the sign-in window leaves it.
    static void SignIn(MainFrame* frame) {
        UserRecord user;
        user.mid = 1001;
        user.type = 1;
        user.loginName = "zhangsan01";
        user.nickname = "小明";
        user.school = "北京四中";
        user.grade = "高二";
        frame->Account().SignIn(user);
        // The caption's signed-in area, as the user panel shows it.
        DuiLib::CPaintManagerUI& manager = *frame->GetPaintManager();
        manager.FindControl(L"VerticalLayoutLogin")->SetVisible(true);
        manager.FindControl(L"VerticalLayoutLogOut")->SetVisible(false);
        frame->HideDisableWnd();
        window_test::Settle(frame->GetHWND());
    }

    static DuiLib::CControlUI* Control(DuiLib::CWindowWnd& window, const wchar_t* name) {
        return static_cast<DuiLib::WindowImplBase&>(window).GetPaintManager()->FindControl(name);
    }

    // A point of the main window's client area on the screen.
    static std::pair<long, long> ScreenPoint(MainFrame* frame, win::LONG x, win::LONG y) {
        win::POINT at{x, y};
        win::ClientToScreen(frame->GetHWND(), &at);
        return {at.x, at.y};
    }

    // The control and every container around it are shown, and it has an
    // area.
    static bool ShownOnScreen(DuiLib::CControlUI* control) {
        const DuiLib::RECT pos = control->GetPos();
        if (pos.right <= pos.left || pos.bottom <= pos.top) {
            return false;
        }
        for (; control; control = control->GetParent()) {
            if (!control->IsVisible()) {
                return false;
            }
        }
        return true;
    }

    static std::pair<long, long> TopLeft(win::HWND hwnd) {
        win::RECT rect{};
        win::GetWindowRect(hwnd, &rect);
        return {rect.left, rect.top};
    }

    static void MoveOver(MainFrame* frame, const wchar_t* name) {
        const DuiLib::RECT pos = frame->GetPaintManager()->FindControl(name)->GetPos();
        win::SendMessageW(frame->GetHWND(), win::WM_MOUSEMOVE, 0,
                          win::MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2));
    }

    std::vector<mirel::test::CapturedRequest> LevelPosts() {
        accounts_->WaitForJobs();
        std::vector<mirel::test::CapturedRequest> posts;
        for (auto& request : mirel::test::Captured(service_)) {
            if (request.path == kLevelPath) {
                posts.push_back(request);
            }
        }
        return posts;
    }

    void ChooseLevel(MainFrame* frame, const wchar_t* option) {
        window_test::ClickControl(frame->GetHWND(),
                                  frame->GetPaintManager()->FindControl(L"educationSelbtn"));
        CChangeEducation* chooser = accounts_->EducationChooser();
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(win::IsWindowVisible(chooser->GetHWND()));
        window_test::ClickControl(chooser->GetHWND(), Control(*chooser, option));
        cef_test::RunFor(100);
    }

    std::unique_ptr<MainAccountWindows> accounts_;
};

TEST_F(AccountMainTest, LevelChooserSwitchesTheSectionsAndTellsTheService) {
    MainFrame* frame = OpenWith({});
    SignIn(frame);
    ASSERT_EQ(frame->Account().EducationLevel(), 2);

    ChooseLevel(frame, L"ButtonJuniorHighSchool");
    auto posts = LevelPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "mid=1001&currentEdu=1");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(frame->Account().EducationLevel(), 1);
    EXPECT_TRUE(accounts_->LastChoiceChangedLevel());
    EXPECT_EQ(frame->GetPaintManager()->FindControl(L"educationSelbtn")->GetText(), L"初中版");
    for (const wchar_t* section : {L"sy", L"tx", L"mxhj"}) {
        EXPECT_FALSE(ControlVisible(frame, section)) << win::ToSystemPath(section);
    }
    EXPECT_TRUE(ControlVisible(frame, L"znjf"));
    EXPECT_EQ(ReadLastEducation(), 1);
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);

    // The level in force again: nothing saved, reloaded or sent.
    ChooseLevel(frame, L"ButtonJuniorHighSchool");
    EXPECT_EQ(LevelPosts().size(), 1u);
    EXPECT_FALSE(accounts_->LastChoiceChangedLevel());

    // Signed out, the level still changes here, and nothing is sent.
    frame->Account().SignOut();
    ChooseLevel(frame, L"ButtonHighSchool");
    EXPECT_EQ(LevelPosts().size(), 1u);
    EXPECT_EQ(frame->Account().EducationLevel(), 2);
    EXPECT_EQ(ReadLastEducation(), 2);
    for (const wchar_t* section : {L"sy", L"tx", L"mxhj"}) {
        EXPECT_TRUE(ControlVisible(frame, section)) << win::ToSystemPath(section);
    }

    // A service that takes the level and never answers: the level is in
    // force at once, and the account side's end stops the request instead
    // of waiting for its time-out.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/user/member/insteadEdu", "stall": true, "stall_seconds": 60})"));
    SignIn(frame);
    ChooseLevel(frame, L"ButtonJuniorHighSchool");
    EXPECT_EQ(frame->Account().EducationLevel(), 1);
    ASSERT_TRUE(RunUntil([&] { return service_.CountRequests(kLevelPath) == 2; }));
    frame->SetParts(MainFrameParts());
    accounts_.reset();
    EXPECT_NE(Log().find(win::WideToUtf16Le(L"did not reach the service (42)")), std::string::npos);
}

TEST_F(AccountMainTest, CardFollowsThePointerAndLogsOutWithTheServiceDown) {
    MainFrame* frame = OpenWith({});
    // Nobody signed in: the picture opens no card.
    MoveOver(frame, L"ButtonLoginPic");
    EXPECT_FALSE(accounts_->UserCard());

    SignIn(frame);
    ASSERT_TRUE(SaveCookieToIni(L"\"AKsaved1001\""));
    MoveOver(frame, L"ButtonLoginPic");
    LoginToolTip* card = accounts_->UserCard();
    ASSERT_TRUE(card);
    const win::HWND first = card->GetHWND();
    EXPECT_TRUE(win::IsWindowVisible(first));
    // Under the picture, reaching 92 pixels to its left.
    const DuiLib::RECT picture = frame->GetPaintManager()->FindControl(L"ButtonLoginPic")->GetPos();
    EXPECT_EQ(TopLeft(first), ScreenPoint(frame, picture.left - 92, picture.bottom));
    EXPECT_EQ(Control(*card, L"ButtonName")->GetText(), L"小明");
    EXPECT_EQ(Control(*card, L"ButtonSubject")->GetText(), L"高二");
    // Still over the picture: the same card.
    MoveOver(frame, L"ButtonLoginPic");
    EXPECT_EQ(accounts_->UserCard(), card);

    // Over another control the card goes, and nothing keeps a pointer to it.
    MoveOver(frame, L"educationSelbtn");
    EXPECT_FALSE(accounts_->UserCard());
    ASSERT_TRUE(RunUntil([&] { return !win::IsWindow(first); }));

    // The pointer leaves the card: the main window closes it.
    MoveOver(frame, L"ButtonLoginPic");
    card = accounts_->UserCard();
    ASSERT_TRUE(card);
    const win::HWND second = card->GetHWND();
    win::SendMessageW(second, win::WM_MOUSELEAVE, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return !win::IsWindow(second); }));
    EXPECT_FALSE(accounts_->UserCard());

    // The service cannot be reached: the sign-out is local and complete.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    MoveOver(frame, L"ButtonLoginPic");
    card = accounts_->UserCard();
    ASSERT_TRUE(card);
    const win::HWND third = card->GetHWND();
    window_test::ClickControl(third, Control(*card, L"ButtonExit"));
    ASSERT_TRUE(RunUntil([&] { return !frame->Account().IsSignedIn() && !win::IsWindow(third); }));
    EXPECT_FALSE(accounts_->UserCard());
    EXPECT_EQ(frame->Account().UserIdText(), L"0");
    EXPECT_EQ(frame->Account().MemberId(), 0);
    // The member's record stays in memory until the next sign-in replaces
    // it; the caption no longer shows it.
    EXPECT_EQ(frame->Account().User().nickname, "小明");
    EXPECT_EQ(win::GetPrivateProfileString(L"Cookie", L"MyCookie", L"", SessionFilePath()), L"");
    EXPECT_NE(Log().find(win::WideToUtf16Le(L"开始注销")), std::string::npos);

    // A second request with nobody signed in only says so.
    win::SendMessageW(frame->GetHWND(), WM_MRDK_LOGOUT_REQUEST, 0, 0);
    EXPECT_NE(Log().find(win::WideToUtf16Le(L"没有登录，不能注销")), std::string::npos);
}

TEST_F(AccountMainTest, ChangeUserSignsOutWithTheServiceAndDoesNothingWithoutIt) {
    std::vector<int> pages;
    MainFrame* frame = OpenWith({[&](AccountArea&, win::HWND, int page) {
                                     pages.push_back(page);
                                     return 0;
                                 },
                                 nullptr, nullptr});
    // The start without a session asked for the sign-in window.
    ASSERT_TRUE(RunUntil([&] { return pages.size() == 1; }));
    SignIn(frame);

    DuiLib::CControlUI* switcher = frame->GetPaintManager()->FindControl(L"ButtonSwitchLogin");
    window_test::ClickControl(frame->GetHWND(), switcher);
    LoginChangeUser* popup = accounts_->ChangeUserPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(win::IsWindowVisible(popup->GetHWND()));
    // Under the member's name, from its left edge.
    const DuiLib::RECT name = frame->GetPaintManager()->FindControl(L"ChangeCount")->GetPos();
    EXPECT_EQ(TopLeft(popup->GetHWND()), ScreenPoint(frame, name.left, name.bottom));
    window_test::ClickControl(frame->GetHWND(), switcher);
    EXPECT_FALSE(win::IsWindowVisible(popup->GetHWND()));

    // It answers: the sign-in window for another member, on its first page,
    // the member signed out here as the site is (the caption and the
    // sections go with the session).
    window_test::ClickControl(frame->GetHWND(), switcher);
    window_test::ClickControl(popup->GetHWND(), Control(*popup, L"changeuserBtn"));
    ASSERT_TRUE(RunUntil([&] { return pages.size() == 2; }));
    EXPECT_EQ(pages[1], 1);
    EXPECT_FALSE(frame->Account().IsSignedIn());
    EXPECT_EQ(frame->Account().MemberId(), 0);

    // The service's host does not answer: nothing happens, the member stays
    // signed in and no sign-in window opens.
    SignIn(frame);
    const std::string root = service_.BaseUrl();
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    window_test::ClickControl(frame->GetHWND(), switcher);
    window_test::ClickControl(popup->GetHWND(), Control(*popup, L"changeuserBtn"));
    EXPECT_FALSE(win::IsWindowVisible(popup->GetHWND()));
    // The probe's answer, once it is in, is handled on the next turns of
    // the loop.
    accounts_->WaitForJobs();
    win::PumpMessages(200);
    setenv("MIREL_SERVICE_ROOT", root.c_str(), 1);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_TRUE(frame->Account().IsSignedIn());
    EXPECT_EQ(frame->Account().MemberId(), 1001);
}

// The member's name is shown in the panel, beside the switch, and the
// change-user pop-up opens right under the switch, whatever the name's
// length; the switch is its hover picture's size, so the picture is drawn
// as it is.
TEST_F(AccountMainTest, TheNameShowsAndTheChangeUserPopupOpensUnderTheSwitch) {
    MainFrame* frame = OpenWith({[](AccountArea&, win::HWND, int) { return 0; }, nullptr, nullptr});
    SignIn(frame);
    DuiLib::CPaintManagerUI* manager = frame->GetPaintManager();
    DuiLib::CControlUI* switcher = manager->FindControl(L"ButtonSwitchLogin");
    DuiLib::CControlUI* name = manager->FindControl(L"ChangeCount");
    ASSERT_TRUE(switcher && name);

    const char* product = getenv("MIREL_PRODUCT_DIR");
    ASSERT_TRUE(product);
    const DuiLib::RECT button = switcher->GetPos();
    // The switch's pictures with and without the pointer over it.
    for (const char* picture :
         {"mainWnd/loginchangeuser.png", "mainWnd/loginchangeuserhover.png"}) {
        const std::string file = std::string(product) + "/skin/MirelDesk/" + picture;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(gdk_pixbuf_get_file_info(file.c_str(), &width, &height)) << file;
        EXPECT_EQ(button.right - button.left, width) << file;
        EXPECT_EQ(button.bottom - button.top, height) << file;
    }

    for (const std::wstring& nickname :
         {std::wstring(L"小明"), std::wstring(L"一二三四五六七八九十甲乙丙丁")}) {
        // The nickname as the personal centre's change shows it.
        name->SetText((nickname + L" ").c_str());
        window_test::Settle(frame->GetHWND());
        EXPECT_TRUE(ShownOnScreen(name)) << WideToUtf8(nickname);
        const DuiLib::RECT shown = name->GetPos();
        const DuiLib::RECT at = switcher->GetPos();
        const DuiLib::SIZE text =
            DuiLib::CRenderEngine::GetTextSize(nullptr, manager, name->GetText().c_str(), 0, 0);
        // A short name whole, and the switch right after its text; a long one
        // as wide as the pop-up lets it be.
        const long width = shown.right - shown.left;
        EXPECT_GE(width, std::min<long>(text.cx, 100)) << WideToUtf8(nickname);
        EXPECT_LE(width, text.cx) << WideToUtf8(nickname);
        EXPECT_EQ(shown.right, at.left) << WideToUtf8(nickname);

        window_test::ClickControl(frame->GetHWND(), switcher);
        LoginChangeUser* popup = accounts_->ChangeUserPopup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(win::IsWindowVisible(popup->GetHWND()));
        win::RECT place{};
        win::GetWindowRect(popup->GetHWND(), &place);
        const auto under_left = ScreenPoint(frame, at.left, at.bottom);
        const auto under_right = ScreenPoint(frame, at.right, at.bottom);
        EXPECT_LE(place.left, under_left.first) << WideToUtf8(nickname);
        EXPECT_GE(place.right, under_right.first) << WideToUtf8(nickname);
        EXPECT_EQ(place.top, under_left.second) << WideToUtf8(nickname);
        window_test::ClickControl(frame->GetHWND(), switcher);
        EXPECT_FALSE(win::IsWindowVisible(popup->GetHWND()));
    }
}

TEST_F(AccountMainTest, TheSavedSessionIsAppliedOnceTheFirstBrowserExists) {
    accounts_ = std::make_unique<MainAccountWindows>(AccountDialogs{});
    MainFrameParts parts;
    parts.accounts = accounts_.get();
    auto* frame = new MainFrame(session_, user_settings_, parts);
    frame_alive_ = frame->Lifetime();
    SessionUserRecord session;
    session.signedIn = 1;
    session.mid = 1001;
    session.type = 1;
    session.nickname = "小明";
    session.province = 0;
    session.currentEdu = 1;
    session.sessionKey = L"AKsaved1001";
    frame->Account().TakeAutoSignIn(session);
    // The fixture's end destroys the window, and the frame with it.
    main_window_ = frame->Create(nullptr, L"MirelDesk", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                                 0, 0, 0, 980, 640);
    ASSERT_TRUE(main_window_);
    ASSERT_TRUE(RunUntil([&] { return frame->Account().IsSignedIn(); }));
    EXPECT_EQ(frame->Account().MemberId(), 1001);
    EXPECT_EQ(frame->Account().UserIdText(), L"1001");
    // Province 0 reads as area 1, for the home lists and the famous schools.
    EXPECT_EQ(frame->Account().HomeAreaId(), 1);
    EXPECT_EQ(frame->Account().MxhjAreaId(), 1);
    EXPECT_EQ(frame->Account().EducationLevel(), 1);
    // The caption's member area is the user panel's, which follows the
    // session's sign-in (desk/pages/panel/tests/user_panel_window_test.cpp).
    EXPECT_FALSE(frame->OverlayWindow() && win::IsWindowVisible(frame->OverlayWindow()));
    // The pages are sent the session: in the browsers' store and saved (the
    // profile reader takes the quotes off).
    EXPECT_EQ(win::GetPrivateProfileString(L"Cookie", L"MyCookie", L"", SessionFilePath()),
              L"AKsaved1001");
    ASSERT_TRUE(
        RunUntil([&] { return frame->GetWebClient() && frame->GetWebClient()->GetBrowser(); }));
    cef_test::RunFor(300);
    frame->LoadHomePage();
    EXPECT_TRUE(RunUntil([&] {
        return service_.Requests().find("OSL_SESSION_KEY=\\\"AKsaved1001\\\"") != std::string::npos;
    }));
}

TEST_F(AccountMainTest, OneAccountWindowAtATime) {
    DialogLog log;
    bool raised_only = false;
    // The start asks for the sign-in window; while it is open the same
    // request only brings it forward, and the sign-up window waits for it.
    When([&] { return log.opened.size() == 1 && log.Shown(); },
         [&] {
             const win::HWND first = log.Shown();
             win::HWND main = log.frame->GetHWND();
             win::PostMessageW(main, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
             win::PostMessageW(main, WM_MRDK_SHOW_ACCOUNT_DIALOG, 2, 0);
             When([] { return true; },
                  [&, first] {
                      raised_only = log.opened.size() == 1 && win::IsWindow(first);
                      win::PostMessageW(first, win::WM_CLOSE, 0, 0);
                  });
         });
    When([&] { return log.opened.size() == 2 && log.open_now == 1; },
         [&] { win::PostMessageW(log.Shown(), win::WM_CLOSE, 0, 0); });
    MainFrame* frame = OpenWith(log.Dialogs());
    ASSERT_TRUE(RunUntil([&] { return log.opened.size() == 2 && log.open_now == 0; }));
    EXPECT_TRUE(raised_only);
    EXPECT_EQ(log.opened, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    EXPECT_EQ(log.most_open, 1);
    EXPECT_FALSE(accounts_->AccountWindowOpen());

    // Asked while the left button is still down (a click under way): the
    // handler returns at once and the window opens on the next turn.
    window_test::OwnerWindow pressed;
    ASSERT_TRUE(pressed.Create(nullptr, L"pressed", win::WS_POPUP, 0, 0, 0, 50, 50));
    win::SendMessageW(pressed.GetHWND(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, 0);
    accounts_->ShowAccountDialog(*frame, 3, 0);
    EXPECT_EQ(log.opened.size(), 2u);
    win::SendMessageW(pressed.GetHWND(), win::WM_LBUTTONUP, 0, 0);
    When([&] { return log.open_now == 1; },
         [&] { win::PostMessageW(log.Shown(), win::WM_CLOSE, 0, 0); });
    ASSERT_TRUE(RunUntil([&] { return log.opened.size() == 3 && log.open_now == 0; }));
    EXPECT_EQ(log.opened.back(), std::make_pair(3, 0));
    win::DestroyWindow(pressed.GetHWND());
}

TEST_F(AccountMainTest, TheSignInButtonBringsTheOpenSignInWindowForward) {
    win::HWND first = nullptr;
    bool still_one = false;
    // The start without a session opens the sign-in window; the main
    // window's sign-in button, clicked meanwhile, opens no second one.
    When([&] { return Shown() && win::GetClassNameString(Shown()) == L"CLoginWnd"; },
         [&] {
             first = Shown();
             AccountArea* frame = host_;
             window_test::ClickControl(frame->GetHWND(),
                                       Control(dynamic_cast<MainFrame&>(*frame), L"loginBtn"));
             When([] { return true; },
                  [&] {
                      still_one = Shown() == first && win::IsWindowVisible(first);
                      // Nobody signed in: only a change of member closes it.
                      win::PostMessageW(first, WM_MRDK_ACCOUNT_CHANGED, 0, 0);
                  });
         });
    OpenWith(ProductDialogs());
    ASSERT_TRUE(RunUntil([&] { return first && !win::IsWindow(first); }));
    EXPECT_TRUE(still_one);
    cef_test::RunFor(300);
    EXPECT_FALSE(accounts_->AccountWindowOpen());
    EXPECT_FALSE(Shown()) << "a second sign-in window";
}

// The skinned window of a handle (the kit keeps its object there).
DuiLib::WindowImplBase* WindowOf(win::HWND hwnd) {
    return dynamic_cast<DuiLib::WindowImplBase*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(win::GetWindowLongPtrW(hwnd, win::GWLP_USERDATA)));
}

TEST_F(AccountMainTest, TheSignUpLinkOfTheSignInWindowOpensTheSignUpWindowAfterIt) {
    win::HWND login = nullptr;
    When([&] { return Shown() && win::GetClassNameString(Shown()) == L"CLoginWnd"; },
         [&] {
             login = Shown();
             DuiLib::WindowImplBase* window = WindowOf(login);
             ASSERT_TRUE(window);
             window_test::ClickControl(login, window->GetPaintManager()->FindControl(L"RegBtn"));
         });
    win::HWND sign_up = nullptr;
    bool login_gone_first = false;
    When([&] { return Shown() && win::GetClassNameString(Shown()) == L"CRegisterWnd"; },
         [&] {
             sign_up = Shown();
             login_gone_first = login && !win::IsWindow(login);
             // Nobody signed in: it stays until the program ends it.
             win::DestroyWindow(sign_up);
         });
    OpenWith(ProductDialogs());
    ASSERT_TRUE(RunUntil([&] { return sign_up && !accounts_->AccountWindowOpen(); }));
    EXPECT_TRUE(login_gone_first) << "the sign-up window came while the sign-in window was open";
    EXPECT_FALSE(Shown());
}

// A run of account windows, each driven by its clicks once it shows.
struct HandOverStep {
    const wchar_t* window_class;
    bool member_page;  // the sign-in window's page as it opens
    std::vector<const wchar_t*> clicks;
};
struct HandOverRun {
    std::vector<HandOverStep> steps;
    size_t reached = 0;
    win::HWND last = nullptr;
    // The account window on show.
    std::function<win::HWND()> shown;
};

// Waits (also inside the windows' modal loops) for the next account window
// to show, checks it, clicks through it and waits for the one after; the
// last one is ended.
void FollowHandOvers(std::shared_ptr<HandOverRun> run) {
    When(
        [run] {
            const win::HWND shown = run->shown();
            return shown && shown != run->last && win::IsWindowVisible(shown);
        },
        [run] {
            const HandOverStep& step = run->steps[run->reached];
            const size_t at = run->reached;
            EXPECT_FALSE(run->last && win::IsWindow(run->last)) << "step " << at;
            run->last = run->shown();
            EXPECT_EQ(win::GetClassNameString(run->last), step.window_class) << "step " << at;
            DuiLib::WindowImplBase* window = WindowOf(run->last);
            ASSERT_TRUE(window);
            if (auto* login = dynamic_cast<CLoginWnd*>(window)) {
                EXPECT_EQ(login->IsMemberPageShown(), step.member_page) << "step " << at;
            }
            for (const wchar_t* name : step.clicks) {
                window_test::ClickControl(run->last, window->GetPaintManager()->FindControl(name));
            }
            if (++run->reached == run->steps.size()) {
                win::DestroyWindow(run->last);
                return;
            }
            FollowHandOvers(run);
        });
}

// Each account window hands over to the next as it closes, also to the very
// window it was opened as (the sign-in window on its member page, left for
// a provider's page and back): Weibo and back, QQ and back, the sign-up
// window's way to the sign-in, the recovery window's close. Each next window
// opens once the last has gone, on the page asked for.
TEST_F(AccountMainTest, EveryHandOverOpensTheNextWindowOnceTheLastHasGone) {
    ProviderSignInInstaller providers;
    // The providers' pages are never reached: nothing answers there.
    setenv("MIREL_WEIBO_OAUTH_HOST", "127.0.0.1:1", 1);
    setenv("MIREL_QQ_OAUTH_HOST", "127.0.0.1:1", 1);
    auto run = std::make_shared<HandOverRun>();
    run->shown = [this] { return Shown(); };
    run->steps = {
        {L"CLoginWnd", false, {L"xinlangLoginBtn", L"closeBtn"}},
        {L"CLoginWnd", true, {L"BackToFirstLayoutBtn", L"qqLoginBtn", L"closeBtn"}},
        {L"CLoginWnd", true, {L"NewRegBtn"}},
        {L"CRegisterWnd", false, {L"loginBtn"}},
        {L"CLoginWnd", true, {L"BackToFirstLayoutBtn", L"xinlangLoginBtn", L"closeBtn"}},
        {L"CLoginWnd", true, {L"RecoverPwdBtn"}},
        {L"CRecoverPwdWnd", false, {L"closeBtn"}},
        {L"CLoginWnd", true, {L"BackToFirstLayoutBtn", L"qqLoginBtn", L"closeBtn"}},
        {L"CLoginWnd", true, {}},
    };
    FollowHandOvers(run);
    OpenWith(ProductDialogs(&providers));
    EXPECT_TRUE(RunUntil([&] { return run->reached == run->steps.size(); }, 60000))
        << "no account window after step " << run->reached - 1;
    ASSERT_TRUE(RunUntil([&] { return !accounts_->AccountWindowOpen(); }));
    EXPECT_FALSE(Shown());
}

}  // namespace

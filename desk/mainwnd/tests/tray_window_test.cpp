// The main window's own window messages, driven through the real window on
// the engine: close to the tray and back from the icon's messages, the keys
// kept from the pages before sign-in, the commands, the exit, the tray
// menu's alignment, and the hot pictures under the pointer; the windows
// that go to the tray, come back and close with it (the subject chooser,
// the video pop-up), and the caption buttons under the feedback question.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/mainwnd/tray_icon.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/pages/answer/answer_desk.h"
#include "desk/pages/codesearch/code_search_page.h"
#include "desk/settings/main_settings_window.h"
#include "desk/settings/settings_wnd.h"
#include "desk/shell/account_area.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/video_popup_role.h"
#include "desk/transfer_windows/download/download_remind_wnd.h"
#include "desk/ui/program_icon.h"
#include "desk/ui/tests/window_driver.h"
#include "desk/video/play_video.h"
#include "desk/video/video_popup.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/duilib/ui_menu.h"
#include "platform/duilib/ui_render.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/x_windows.h"

namespace {

using cef_test::RunUntil;
using TrayWindowTest = main_frame_test::MainFrameFixture;

bool Shown(win::HWND hwnd) {
    return win::IsWindowVisible(hwnd) != FALSE;
}

// Runs the loop until the window's real close has ended it (15 s at most):
// the loop's exit code, 99 when it had to be stopped.
int RunUntilClosed() {
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 15000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    const int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    return code;
}

// A close that hid the window to the tray: no browser closes (an exit
// closes them all), and a left press on the icon brings the window back.
void ExpectHiddenAndBackFromTheIcon(WebClient& client, win::HWND hwnd, int browsers) {
    EXPECT_FALSE(RunUntil([&] { return client.BrowserCount() != browsers; }, 3000))
        << "an exit closes the browsers";
    ASSERT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(Shown(hwnd));
    win::SendMessageW(hwnd, WM_MRDK_TRAY_NOTIFY, 121, win::WM_LBUTTONDOWN);
    EXPECT_TRUE(Shown(hwnd));
}

TEST_F(TrayWindowTest, CloseToTheTrayAndBackFromTheIcon) {
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    frame->SetCloseChoice(0);  // the settings window's "showhide"
    struct Close {
        win::UINT message;
        win::WPARAM wparam;
    };
    // The close button's WM_CLOSE (1) and the desktop's close both hide.
    for (const Close& close : {Close{win::WM_CLOSE, 1}, Close{win::WM_SYSCOMMAND, win::SC_CLOSE}}) {
        win::SendMessageW(hwnd, close.message, close.wparam, 0);
        EXPECT_FALSE(Shown(hwnd)) << close.message;
        ASSERT_TRUE(win::IsWindow(hwnd));
        // Only a left press on the icon brings it back.
        for (win::LPARAM other : {win::WM_LBUTTONUP, win::WM_RBUTTONDOWN, win::WM_MOUSEMOVE}) {
            EXPECT_EQ(win::SendMessageW(hwnd, WM_MRDK_TRAY_NOTIFY, 121, other), 1);
            EXPECT_FALSE(Shown(hwnd)) << other;
        }
        win::SendMessageW(hwnd, WM_MRDK_TRAY_NOTIFY, 121, win::WM_LBUTTONDOWN);
        EXPECT_TRUE(Shown(hwnd));
    }
    // Minimised, the icon restores it.
    win::ShowWindow(hwnd, win::SW_MINIMIZE);
    win::SendMessageW(hwnd, WM_MRDK_TRAY_NOTIFY, 121, win::WM_LBUTTONDOWN);
    EXPECT_FALSE(win::IsIconic(hwnd));
    EXPECT_TRUE(Shown(hwnd));
}

// The choice is the file's from the first moment: no settings window has
// been made when this close comes.
TEST_F(TrayWindowTest, ACloseRightAfterTheStartFollowsTheSavedChoice) {
    SaveCloseChoice(1);
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    const int browsers = web_client_->BrowserCount();
    win::SendMessageW(hwnd, win::WM_CLOSE, 1, 0);
    ExpectHiddenAndBackFromTheIcon(*web_client_, hwnd, browsers);
}

// The settings window's close options hold for the main window at once,
// before "确定", against the saved choice: the window opens with `saved` in
// the settings file, the settings window beside it (as start-up makes it)
// is shown as the tray menu shows it, `option` is chosen in its close
// section and it is left with its own close button, which saves nothing;
// then the main window's close button is pressed.
class SettingsChoiceTest : public TrayWindowTest {
protected:
    win::HWND CloseAfterChoosing(int saved, const wchar_t* option) {
        SaveCloseChoice(saved);
        MainFrame* frame = Open();
        link_ = std::make_unique<MainWindowSettingsLink>(
            *frame, [frame](unsigned char choice) { frame->SetCloseChoice(choice); });
        EXPECT_TRUE(settings_.CreateSettingsWindow(frame->GetHWND(), link_.get()));
        settings_.ShowSettings();
        SettingsOprater* settings = settings_.Window();
        EXPECT_TRUE(settings);
        for (const wchar_t* name : {L"close", option, L"closebtn"}) {
            DuiLib::CControlUI* control =
                settings ? settings->GetPaintManager()->FindControl(name) : nullptr;
            EXPECT_TRUE(control) << win::ToSystemPath(name);
            window_test::ClickControl(settings_.Window()->GetHWND(), control);
            win::PumpMessages(0);
        }
        EXPECT_FALSE(Shown(settings->GetHWND()));
        EXPECT_EQ(user_settings_.CloseButtonType(), saved) << "saved only by 确定";
        browsers_ = web_client_->BrowserCount();
        win::SendMessageW(frame->GetHWND(), win::WM_CLOSE, CloseParam(MainWindowClose::kAsChosen),
                          0);
        return frame->GetHWND();
    }

    std::unique_ptr<MainWindowSettingsLink> link_;
    MainSettingsWindow settings_{user_settings_};
    int browsers_ = 0;
};

TEST_F(SettingsChoiceTest, HideToTrayHoldsAtOnce) {
    const win::HWND hwnd = CloseAfterChoosing(0, L"showhide");
    ExpectHiddenAndBackFromTheIcon(*web_client_, hwnd, browsers_);
}

TEST_F(SettingsChoiceTest, ExitHoldsAtOnce) {
    CloseAfterChoosing(1, L"exitProgram");
    EXPECT_EQ(RunUntilClosed(), 0) << "the last browser's close ends the loop";
    EXPECT_EQ(web_client_->BrowserCount(), 0);
}

TEST_F(TrayWindowTest, KeysAndCommandsBeforeAndAfterSignIn) {
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    frame->SetCloseChoice(0);  // the settings window's "showhide"
    // Nobody signed in: every key ends in the window, Alt+F4 too.
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_KEYDOWN, 'A', 0), 1);
    win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, win::VK_F4, 0);
    EXPECT_TRUE(Shown(hwnd)) << "Alt+F4 before sign-in does nothing";
    // Signed in, Alt+F4 is the desktop's close: hidden to the tray.
    frame->Account().SignIn(UserRecord());
    win::SendMessageW(hwnd, win::WM_SYSKEYDOWN, win::VK_F4, 0);
    EXPECT_FALSE(Shown(hwnd));
    // The old menu's commands: 40007 shows, 40009 does nothing.
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_COMMAND, 40007, 0), 1);
    EXPECT_TRUE(Shown(hwnd));
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_COMMAND, 40009, 0), 1);
    EXPECT_TRUE(Shown(hwnd));
    EXPECT_EQ(win::SendMessageW(hwnd, 0x3C0 /* MM_WIM_DATA */, 0, 0), 1);
}

// 40008 closes the program as the exit does: the browsers first, the window
// after the last of them, never destroyed under them.
TEST_F(TrayWindowTest, TheCloseCommandClosesTheBrowsersBeforeTheWindow) {
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    ASSERT_GT(web_client_->BrowserCount(), 0);
    win::PostMessageW(hwnd, win::WM_COMMAND, 40008, 0);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 15000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    const int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(code, 0) << "the last browser's close ends the loop";
    EXPECT_EQ(web_client_->BrowserCount(), 0);
    EXPECT_TRUE(win::IsWindow(hwnd)) << "the window outlives its browsers";
}

// The menu's exit: the exiting mark, the list workers stopped, the real
// close whatever the close choice.
TEST_F(TrayWindowTest, TheMenusExitStopsTheWorkersAndClosesForReal) {
    struct Lists : HomeLists {
        void InitSubjectButtons(HomeListArea&) override {}
        void InitProvinceStrip(HomeListArea&) override {}
        void OnTimer(HomeListArea&, win::UINT_PTR) override {}
        void LoadHomeLists(HomeListArea&, int) override {}
        void RefreshListPage(HomeListArea&) override {}
        void SelectSubjectButton(HomeListArea&, const std::wstring&) override {}
        void StopWorkers() override { ++stopped; }
        int stopped = 0;
    } lists;
    MainFrameParts parts;
    parts.lists = &lists;
    frame_parts_ = parts;
    MainFrame* frame = Open();
    frame->SetCloseChoice(0);  // the settings window's "showhide"
    MainFrameTestAccess::RunTrayCommand(*frame, L"exit");
    EXPECT_TRUE(frame->IsExiting());
    EXPECT_EQ(lists.stopped, 1);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 15000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    EXPECT_EQ(win::RunMessageLoop(), 0);
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(web_client_->BrowserCount(), 0);
}

// The code-search subject chooser, open over the window, goes to the tray
// with it and comes back with it (the icon, the menu's "showmain"); the
// menu's exit closes it, which ends its modal loop, then the window.
TEST_F(TrayWindowTest, TheSubjectChooserGoesToTheTrayComesBackAndClosesAtTheExit) {
    ZnjfAnswerDesk answers(service_.BaseUrl());
    CodeSearchPage search(&answers);
    MainNativePages pages(nullptr, &search);
    MainFrameParts parts;
    parts.pages = &pages;
    frame_parts_ = parts;
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    frame->SetCloseChoice(0);  // the settings window's "showhide"
    frame->Account().SignIn(UserRecord());
    window_test::ModalAnswers modal;
    win::HWND chooser = nullptr;
    modal.WhenShows(L"ZNJFSelectSubject", [&](win::HWND shown) {
        chooser = shown;
        EXPECT_EQ(MainFrameTestAccess::OpenSubjectChooser(*frame), chooser);
        struct Way {
            const char* away;
            std::function<void()> hide;
            std::function<void()> restore;
        };
        const Way ways[] = {
            {"the desktop's close, back from the icon",
             [&] { win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0); },
             [&] { win::SendMessageW(hwnd, WM_MRDK_TRAY_NOTIFY, 121, win::WM_LBUTTONDOWN); }},
            {"the close button, back from the menu",
             [&] { win::SendMessageW(hwnd, win::WM_CLOSE, 1, 0); },
             [&] { MainFrameTestAccess::RunTrayCommand(*frame, L"showmain"); }},
        };
        for (const Way& way : ways) {
            way.hide();
            EXPECT_FALSE(Shown(hwnd)) << way.away;
            EXPECT_FALSE(Shown(chooser)) << way.away;
            way.restore();
            EXPECT_TRUE(Shown(hwnd)) << way.away;
            EXPECT_TRUE(Shown(chooser)) << way.away;
        }
        MainFrameTestAccess::RunTrayCommand(*frame, L"exit");
        EXPECT_FALSE(win::IsWindow(chooser));
    });
    // Returns once the chooser has closed.
    answers.ShowSubjectChooser(hwnd, L"语文", L"数学");
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(win::IsWindow(chooser));
    EXPECT_FALSE(MainFrameTestAccess::OpenSubjectChooser(*frame));
    EXPECT_EQ(RunUntilClosed(), 0);
}

// A real close (here the updater's, WM_CLOSE 0) closes the video pop-up
// first, as the menu's exit does: its browser is none of the browser
// client's and would outlive the loop.
TEST_F(TrayWindowTest, ARealCloseClosesTheVideoPopupFirst) {
    PlayVideoPopup video;
    MainFrameParts parts;
    parts.video = &video;
    frame_parts_ = parts;
    MainFrame* frame = Open();
    video.ShowVideoPopup(frame->GetHWND(), frame->GetWebClient(), L"勾股定理",
                         Url("/html/snmr/videoPlay.html"));
    ASSERT_TRUE(video.Window());
    const win::HWND popup = video.Window()->GetHWND();
    ASSERT_TRUE(RunUntil([&] { return video.Window()->Client()->GetBrowser() != nullptr; }));
    win::PostMessageW(frame->GetHWND(), win::WM_CLOSE, 0, 0);
    EXPECT_EQ(RunUntilClosed(), 0);
    EXPECT_FALSE(video.Window());
    EXPECT_FALSE(win::IsWindow(popup));
    EXPECT_TRUE(win::IsWindow(frame->GetHWND())) << "the window outlives its browsers";
}

// While the feedback window's question box waits for its answer, the
// caption buttons do nothing: the window is neither minimised, maximised
// nor closed under it. Once it is answered they work again.
TEST_F(TrayWindowTest, TheCaptionButtonsWaitForTheFeedbackQuestion) {
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    DuiLib::CPaintManagerUI* skin = frame->GetPaintManager();
    auto click = [skin](const wchar_t* name) {
        DuiLib::CControlUI* button = skin->FindControl(name);
        ASSERT_TRUE(button) << win::ToSystemPath(name);
        skin->SendNotify(button, DUI_MSGTYPE_CLICK);
    };
    frame->OpenFeedbackWindow();
    const win::HWND feedback = MainFrameTestAccess::FeedbackHwnd(*frame);
    ASSERT_TRUE(feedback);
    window_test::ModalAnswers modal;
    bool asked = false;
    modal.WhenShows(L"MsgBoxWnd", [&](win::HWND box) {
        asked = MainFrameTestAccess::FeedbackBoxHwnd(*frame) == box;
        for (const wchar_t* name : {L"minbtn", L"maxbtn", L"restorebtn", L"closebtn"}) {
            click(name);
            win::PumpMessages(50);
            const std::string button = win::ToSystemPath(name);
            EXPECT_FALSE(win::IsIconic(hwnd)) << button;
            EXPECT_FALSE(win::IsZoomed(hwnd)) << button;
            EXPECT_TRUE(Shown(hwnd)) << button;
            EXPECT_FALSE(web_client_ && web_client_->IsClosing()) << button;
        }
        DuiLib::WindowImplBase* question = window_test::ModalAnswers::DialogOf(box);
        ASSERT_TRUE(question);
        window_test::ClickControl(box, question->GetPaintManager()->FindControl(L"Cancle"));
    });
    DuiLib::WindowImplBase* form = window_test::ModalAnswers::DialogOf(feedback);
    ASSERT_TRUE(form);
    window_test::ClickControl(feedback, form->GetPaintManager()->FindControl(L"closebtn"));
    ASSERT_TRUE(
        RunUntil([&] { return modal.Empty() && !MainFrameTestAccess::FeedbackBoxHwnd(*frame); }));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(win::IsWindow(feedback)) << "the question was answered: keep editing";
    click(L"minbtn");
    EXPECT_TRUE(win::IsIconic(hwnd));
}

// The title a window list shows for one of this process's shown windows, as
// the window manager reads it; empty when it has none on screen.
std::string DesktopTitle(win::HWND hwnd) {
    std::string title;
    RunUntil([&] {
        win::RECT rect{};
        win::GetWindowRect(hwnd, &rect);
        title = mirel::test::XTopLevelAt(getpid(), rect).title;
        return !title.empty();
    });
    return title;
}

// Every window a window list can show is listed by what it shows, while
// its own text stays the name the program finds it by: the overlay, the
// tray menu, the feedback window's close question and the download
// manager's delete question.
TEST_F(TrayWindowTest, TheDesktopListsEachWindowByWhatItShows) {
    // An account side that opens no window: the overlay lies under the
    // account windows, and a start without a session lays it.
    // It outlives the window, whose parts the fixture's end withdraws.
    static struct NoAccountWindows : AccountWindows {
        void ShowAccountDialog(AccountArea& frame, int, int) override { frame.LayOverlay(); }
        void ApplyLoginSession(AccountArea&) override {}
        void SetEducation(AccountArea&, int, bool) override {}
        void ShowEducationChooser(win::HWND, win::POINT) override {}
    } accounts;
    frame_parts_.accounts = &accounts;
    MainFrame* frame = Open();
    ASSERT_TRUE(RunUntil(
        [&] { return frame->OverlayWindow() && win::IsWindowVisible(frame->OverlayWindow()); }));
    const win::HWND overlay = frame->OverlayWindow();
    const std::string overlay_title = DesktopTitle(overlay);

    win::SendMessageW(frame->GetHWND(), WM_MRDK_TRAY_NOTIFY, 121, win::WM_RBUTTONUP);
    const win::HWND menu = win::FindLocalWindow(L"MenuWnd", nullptr);
    ASSERT_TRUE(menu);
    const std::string menu_title = DesktopTitle(menu);
    const std::wstring menu_text = win::GetWindowTextString(menu);
    DuiLib::CMenuWnd::CloseAll();
    ASSERT_TRUE(win::PumpUntil([] { return DuiLib::CMenuWnd::OpenCount() == 0; }, 2000));

    std::string question_title;
    std::wstring question_text;
    frame->OpenFeedbackWindow();
    const win::HWND feedback = MainFrameTestAccess::FeedbackHwnd(*frame);
    ASSERT_TRUE(feedback);
    window_test::ModalAnswers modal;
    modal.WhenShows(L"MsgBoxWnd", [&](win::HWND box) {
        question_title = DesktopTitle(box);
        question_text = win::GetWindowTextString(box);
        DuiLib::WindowImplBase* question = window_test::ModalAnswers::DialogOf(box);
        ASSERT_TRUE(question);
        window_test::ClickControl(box, question->GetPaintManager()->FindControl(L"Ok"));
    });
    DuiLib::WindowImplBase* form = window_test::ModalAnswers::DialogOf(feedback);
    ASSERT_TRUE(form);
    window_test::ClickControl(feedback, form->GetPaintManager()->FindControl(L"closebtn"));
    ASSERT_TRUE(RunUntil([&] { return modal.Empty(); }));

    DownloadRemindWnd remind(frame->GetHWND());
    ASSERT_TRUE(remind.GetHWND());
    const std::string remind_title = DesktopTitle(remind.GetHWND());
    const std::wstring remind_text = win::GetWindowTextString(remind.GetHWND());
    win::DestroyWindow(remind.GetHWND());

    EXPECT_EQ(overlay_title, "请先登录");
    EXPECT_EQ(win::GetWindowTextString(overlay), L"DisableWnd");
    EXPECT_EQ(menu_title, "MirelDesk 菜单");
    EXPECT_EQ(menu_text, L"DuiMenuWnd");
    EXPECT_EQ(question_title, "提示");
    EXPECT_EQ(question_text, L"反馈提示窗口");
    EXPECT_EQ(remind_title, "删除任务");
    EXPECT_EQ(remind_text, L"DwonloadRemindWnd");
}

// "update" without an updater does nothing, and the menu stays open until
// it loses the focus.
TEST_F(TrayWindowTest, TheMenuOpensAtThePointerAndUpdateWithoutAnUpdaterLeavesItOpen) {
    MainFrame* frame = Open();
    win::SendMessageW(frame->GetHWND(), WM_MRDK_TRAY_NOTIFY, 121, win::WM_RBUTTONUP);
    win::HWND menu = win::FindLocalWindow(L"MenuWnd", nullptr);
    ASSERT_TRUE(menu);
    EXPECT_EQ(DuiLib::CMenuWnd::OpenCount(), 1);
    window_test::Settle(menu);
    // The fifth of the items of 25 pixels under the menu's 1-pixel inset.
    const win::LPARAM update = win::MAKELPARAM(60, 1 + 25 * 4 + 12);
    win::SendMessageW(menu, win::WM_MOUSEMOVE, 0, update);
    win::SendMessageW(menu, win::WM_LBUTTONDOWN, win::MK_LBUTTON, update);
    win::PumpMessages(200);
    EXPECT_TRUE(win::IsWindow(menu)) << "no updater: nothing happens";
    EXPECT_EQ(DuiLib::CMenuWnd::OpenCount(), 1);
    EXPECT_TRUE(win::IsWindowVisible(frame->GetHWND()));
    DuiLib::CMenuWnd::CloseAll();
    EXPECT_TRUE(win::PumpUntil([] { return DuiLib::CMenuWnd::OpenCount() == 0; }, 2000));
}

// The menu is as wide as its widest text ("打开MirelDesk") needs: every
// item's text ends inside the menu's right inset, none is cut.
TEST_F(TrayWindowTest, EveryMenuTextEndsInsideTheMenu) {
    MainFrame* frame = Open();
    win::SendMessageW(frame->GetHWND(), WM_MRDK_TRAY_NOTIFY, 121, win::WM_RBUTTONUP);
    win::HWND menu = win::FindLocalWindow(L"MenuWnd", nullptr);
    ASSERT_TRUE(menu);
    window_test::Settle(menu);
    win::RECT client{};
    ASSERT_TRUE(win::GetClientRect(menu, &client));
    auto* menu_window = dynamic_cast<DuiLib::CMenuWnd*>(
        reinterpret_cast<DuiLib::CWindowWnd*>(win::GetWindowLongPtrW(menu, win::GWLP_USERDATA)));
    ASSERT_TRUE(menu_window);
    DuiLib::CPaintManagerUI* pm = menu_window->GetPaintManager();
    int items = 0;
    for (const wchar_t* name :
         {L"showmessage", L"showmain", L"settings", L"download", L"update", L"about", L"exit"}) {
        auto* item = static_cast<DuiLib::CMenuElementUI*>(pm->FindControl(name));
        ASSERT_TRUE(item) << win::ToSystemPath(name);
        const DuiLib::TListInfoUI* info = item->GetOwner()->GetListInfo();
        const DuiLib::SIZE text = DuiLib::CRenderEngine::GetTextSize(
            nullptr, pm, item->GetText().c_str(), info->nFont, DuiLib::DT_SINGLELINE);
        const long text_right = item->GetPos().left + info->rcTextPadding.left + text.cx;
        EXPECT_LE(text_right, client.right - 2) << win::ToSystemPath(name);
        ++items;
    }
    EXPECT_EQ(items, 7);
    DuiLib::CMenuWnd::CloseAll();
    EXPECT_TRUE(win::PumpUntil([] { return DuiLib::CMenuWnd::OpenCount() == 0; }, 2000));
}

// The desktop has no icon of the window's yet: the window takes the
// program's icons and the icon is added; once it is there, it is changed.
TEST_F(TrayWindowTest, AWindowWithoutItsTrayIconKeepsTheProgramsIcons) {
    RegisterProgramIcons();
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    win::SendMessageW(hwnd, win::WM_SETICON, win::ICON_BIG, 0);
    win::SendMessageW(hwnd, win::WM_SETICON, win::ICON_SMALL, 0);
    MainTrayIcon tray;
    tray.Update(hwnd);
    const win::LRESULT icon =
        reinterpret_cast<win::LRESULT>(DuiLib::LoadResourceIcon(kProgramIconBig));
    ASSERT_NE(icon, 0) << "the skin's picture of the program";
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_GETICON, win::ICON_BIG, 0), icon);
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_GETICON, win::ICON_SMALL, 0),
              reinterpret_cast<win::LRESULT>(DuiLib::LoadResourceIcon(kProgramIconSmall)));
    win::SendMessageW(hwnd, win::WM_SETICON, win::ICON_BIG, 0);
    tray.Update(hwnd);
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_GETICON, win::ICON_BIG, 0), 0)
        << "the icon was there to be changed";
    tray.Remove(hwnd);
}

TEST(TrayMenuAlignment, OpensAwayFromTheTaskBar) {
    constexpr unsigned L = 2, T = 4, R = 8, B = 16;
    struct Case {
        const char* bar;
        win::RECT work;
        win::POINT cursor;
        unsigned expected;
    };
    const Case cases[] = {
        {"right, room below", {0, 0, 1240, 1024}, {1250, 100}, R | T},
        {"right, at the bottom", {0, 0, 1240, 1024}, {1250, 900}, R | B},
        {"left, room below", {40, 0, 1280, 1024}, {10, 100}, L | T},
        {"left, at the bottom", {40, 0, 1280, 1024}, {10, 1000}, L | B},
        {"top, room right", {0, 40, 1280, 1024}, {100, 10}, L | T},
        {"top, at the right", {0, 40, 1280, 1024}, {1200, 10}, R | T},
        {"bottom", {0, 0, 1280, 984}, {100, 1000}, L | B},
        {"bottom, at the right", {0, 0, 1280, 984}, {1200, 1000}, R | B},
        {"none", {0, 0, 1280, 1024}, {1200, 500}, R | B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrayMenuAlignment(c.work, 1280, 1024, c.cursor), c.expected) << c.bar;
    }
}

TEST_F(TrayWindowTest, TheHotPicturesComeWithThePointerAndGoWhenItLeaves) {
    MainFrame* frame = Open();
    const win::HWND hwnd = frame->GetHWND();
    DuiLib::CPaintManagerUI* pm = frame->GetPaintManager();
    for (const wchar_t* name : {L"tx", L"closebtn", L"minbtn"}) {
        auto* button = static_cast<DuiLib::CButtonUI*>(pm->FindControl(name));
        ASSERT_TRUE(button) << name;
        const DuiLib::RECT r = button->GetPos();
        win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0,
                          win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(std::wstring(button->GetHotImage()), HoverHotImage(name)) << name;
        win::SendMessageW(hwnd, win::WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(std::wstring(button->GetHotImage()), RestingHotImage(name)) << name;
    }
}

}  // namespace

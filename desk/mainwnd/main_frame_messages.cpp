// The main window's window messages, the desktop's and the program's own
// (those its parts take are routed to them: window_routes.h), with the
// handlers of the window's own, its start-up, its section tabs and its
// session; its close handling.

#include <optional>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/page_binding.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/load_watchdog_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/user_panel_role.h"
#include "desk/shell/video_popup_role.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "desk/ui/right_bottom_alert.h"

namespace {

constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";

// The sound input's notices of an old recorder: nothing of them is used.
constexpr win::UINT kMmWimOpen = 0x3BE;
constexpr win::UINT kMmWimClose = 0x3BF;
constexpr win::UINT kMmWimData = 0x3C0;

}  // namespace

// The window's messages: first those its parts route here (window_routes.h),
// then the program's own that are the window's (mrdk_messages.h), then the
// desktop's. One that is not answered goes on to the skin kit's own handling
// (OnClose, OnSize and the paint manager).
DuiLib::LRESULT MainFrame::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                         DuiLib::LPARAM lParam) {
    if (m_Routes.Run(*this, uMsg, wParam, lParam)) {
        return 1;
    }
    if (std::optional<DuiLib::LRESULT> answer = HandleProgramMessage(uMsg, wParam, lParam)) {
        return *answer;
    }
    if (std::optional<DuiLib::LRESULT> answer = HandleDesktopMessage(uMsg, wParam, lParam)) {
        return *answer;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

std::optional<DuiLib::LRESULT> MainFrame::HandleDesktopMessage(DuiLib::UINT uMsg,
                                                               DuiLib::WPARAM wParam,
                                                               DuiLib::LPARAM lParam) {
    switch (uMsg) {
        case win::WM_DESTROY:
            OnWindowDestroyed();
            return 1;
        case win::WM_MOVE:
            OnWindowMoved();
            break;
        case win::WM_MOUSEMOVE:
            if (!OnPointerMoved(lParam)) {
                return 0;
            }
            break;
        case win::WM_MOUSELEAVE:
            OnPointerLeft();
            break;
        case win::WM_SIZE:
            OnWindowSized(wParam);
            break;
        case win::WM_COPYDATA:
            RestoreFromHandOver();
            return 1;
        case win::WM_SYSCOMMAND:
            if (OnSystemCommand(wParam)) {
                return 1;
            }
            break;
        case win::WM_TIMER:
            // The window's timers are the home lists'.
            if (m_Parts.lists) {
                m_Parts.lists->OnTimer(*this, wParam);
            }
            break;
        case win::WM_SHOWWINDOW:
            OnWindowShown(wParam != 0);
            break;
        case win::WM_PAINT:
            if (m_Parts.lists) {
                // What shows, and how far the lists reach, is known once
                // the window is laid out and painted.
                const DuiLib::LRESULT painted = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
                m_Parts.lists->OnWindowChange(*this, HomeLists::WindowChange::kPainted);
                return painted;
            }
            break;
        case win::WM_KEYDOWN:
            // Before sign-in the keys stay away from the pages.
            if (!m_Account.IsSignedIn()) {
                return 1;
            }
            break;
        case win::WM_SYSKEYDOWN:
            if (!m_Account.IsSignedIn() && wParam == win::VK_F4) {
                return 0;
            }
            break;
        case win::WM_COMMAND:
            if (RunWindowMenuCommand(wParam & 0xFFFF)) {
                return 1;
            }
            break;
        case kMmWimOpen:
        case kMmWimClose:
        case kMmWimData:
            return 1;
        default:
            break;
    }
    return std::nullopt;
}

// The program's messages that are the window's own: start-up, the section
// tabs, the updater's, the session and the window's own controls.
std::optional<DuiLib::LRESULT> MainFrame::HandleProgramMessage(DuiLib::UINT uMsg,
                                                               DuiLib::WPARAM wParam,
                                                               DuiLib::LPARAM lParam) {
    switch (uMsg) {
        case WM_MRDK_TRAY_NOTIFY:
            OnTrayNotify(lParam);
            return 1;
        case WM_MRDK_MAIN_BROWSER_CREATED:
            OnMainBrowserCreated();
            return 1;
        case WM_MRDK_HOME_PAGE_LOADED:
            m_Sections.CheckSignedInOnce();
            return 1;
        case WM_MRDK_MSCT_TAB_SELECT:
        case WM_MRDK_MSCT_TAB_RESTORE:
        case WM_MRDK_GRZX_TAB_SELECT:
        case WM_MRDK_GRZX_TAB_RESTORE:
        case WM_MRDK_MXHJ_TAB_SELECT:
        case WM_MRDK_MXHJ_TAB_RESTORE:
            return m_Sections.OnSectionTabMessage(uMsg, static_cast<int>(wParam));
        case WM_MRDK_ZNJF_PAGE_LOADED:
            m_Sections.HideTabBrowsers();
            return 1;
        case WM_MRDK_SHOW_XT_PAGE:
            m_Sections.OpenXtSection();
            m_Sections.SetTabFlag(kSections[kSectionTx].key, true);
            return 1;
        case WM_MRDK_PAGE_LOAD_TIMEOUT:
            // The main browser's first page is watched as -1; it counts as
            // the home section's.
            m_Sections.OnLoadTimeout(static_cast<int>(wParam) == -1 ? kSectionSy
                                                                    : static_cast<int>(wParam));
            return 1;
        case WM_MRDK_RECORD_START:
        case WM_MRDK_MXHJ_SCHOOL_FOLLOWED:
        case WM_MRDK_MXHJ_INTRO_OPENED:
        case WM_MRDK_MXHJ_SCHOOL_PAPER_ARG:
        case WM_MRDK_GRZX_RETURN_URL:
        case WM_MRDK_VIDEO_ACTION:
            // What a page's message asks for on a later turn of the loop.
            RunPostedPageCall(wParam);
            return 1;
        case WM_MRDK_SHOW_LATEST_VERSION:
            ShowLatestVersion();
            return 1;
        case WM_MRDK_SHOW_RIGHT_BOTTOM_ALERT:
            CreateRightBottomAlert(m_hWnd);
            return 1;
        case WM_MRDK_DESTROY_MAIN:
            // The real close: the browsers go first, then the window.
            win::PostMessageW(m_hWnd, win::WM_CLOSE, CloseParam(MainWindowClose::kClose), 0);
            return 1;
        default:
            return HandleSessionMessage(uMsg, wParam, lParam);
    }
}

// The session's messages and those of the window's own controls and files.
std::optional<DuiLib::LRESULT> MainFrame::HandleSessionMessage(DuiLib::UINT uMsg,
                                                               DuiLib::WPARAM wParam,
                                                               DuiLib::LPARAM lParam) {
    switch (uMsg) {
        case WM_MRDK_ACCOUNT_CHANGED:
            if (m_Sections.Navigator().CurrentTab() == kSectionZnjf && m_Parts.pages) {
                m_Parts.pages->ReloadSearchHistory(m_Sections);
            }
            HideDisableWnd();
            return 1;
        case WM_MRDK_SIGNED_IN:
            if (m_SendingSignedIn) {
                OnLoginFinished();
            }
            return 1;
        case WM_MRDK_SIGNED_OUT:
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 1);
            return 1;
        case WM_MRDK_OPEN_TMP_FILE:
            OpenTemporaryFile(wParam, lParam);
            return 1;
        case WM_MRDK_FILE_DOWNLOAD_PROGRESS:
            if (m_Controls.m_ProgressCtl) {
                m_Controls.m_ProgressCtl->SetValue(wParam == 100 ? 0 : static_cast<int>(wParam));
            }
            return 1;
        case WM_MRDK_UPLOAD_COMPLETED:
        case WM_MRDK_UPLOAD_VIDEO_DELETED:
        case WM_MRDK_UPLOAD_COURSE_DELETED:
            TellUploadPage(uMsg, wParam);
            return 1;
        default:
            return std::nullopt;
    }
}

void MainFrame::OnWindowDestroyed() {
    const MainFrameParts& parts = m_Parts;
    if (parts.watchdog) {
        parts.watchdog->Stop();
    }
    win::KillTimer(m_hWnd, 1002);
    if (parts.tray) {
        parts.tray->Remove(m_hWnd);
    }
    if (m_ClosingForUpdate) {
        m_ClosingForUpdate = 0;
    } else if (win::HWND updater = win::FindWindowW(kUpdaterWindowClass, nullptr)) {
        win::PostMessageW(updater, win::WM_CLOSE, 0, 0);
    }
}

void MainFrame::OnWindowMoved() {
    const MainFrameParts& parts = m_Parts;
    if (parts.accounts) {
        // The user card sits over the member's picture: it closes when the
        // window moves away from under it.
        parts.accounts->CloseUserCard(*this);
    }
    if (m_DisableWnd) {
        m_DisableWnd->FollowOwner();
    }
    if (parts.accounts) {
        parts.accounts->HideChangeUser();
    }
}

void MainFrame::OnWindowShown(bool shown) {
    if (shown && m_SignInWaitsForWindow) {
        m_SignInWaitsForWindow = false;
        if (!m_Account.IsSignedIn()) {
            win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
        }
    }
    if (m_Parts.lists) {
        m_Parts.lists->OnWindowChange(
            *this, shown ? HomeLists::WindowChange::kShown : HomeLists::WindowChange::kHidden);
    }
}

bool MainFrame::OnPointerMoved(DuiLib::LPARAM lParam) {
    if (!HoverFollowsPointer(lParam)) {
        return false;
    }
    if (AccountWindows* accounts = m_Parts.accounts) {
        const win::POINT at{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        DuiLib::CControlUI* control = m_PaintManager.FindControl(at);
        accounts->OnPointerOver(*this, control && control->GetName() == L"ButtonLoginPic");
    }
    return true;
}

void MainFrame::OnPointerLeft() {
    m_Hover.OnMouseLeave(m_PaintManager);
    if (UserPanel* panel = m_Parts.panel) {
        panel->OnPointerLeave(*this);
    }
}

void MainFrame::OnWindowSized(DuiLib::WPARAM kind) {
    if (HomeLists* lists = m_Parts.lists) {
        lists->OnWindowChange(*this, kind == win::SIZE_MINIMIZED
                                         ? HomeLists::WindowChange::kMinimised
                                         : HomeLists::WindowChange::kRestored);
    }
    const Section* current = FindSectionByTitle(m_Sections.TabTitle());
    if (current && m_Sections.GetTabFlag(current->key)) {
        m_Sections.LayoutCurrentBrowser();
    }
    if (m_Sections.Navigator().CurrentTab() == kSectionSy) {
        win::PostMessageW(m_hWnd, WM_MRDK_REFRESH_HOME_LIST, 0, 0);
    }
    if (m_DisableWnd) {
        m_DisableWnd->FollowOwner();
    }
}

bool MainFrame::OnSystemCommand(DuiLib::WPARAM command) {
    if ((command & 0xFFF0) == win::SC_CLOSE && ClosesToTray()) {
        HideToTray();
        return true;
    }
    if ((command & 0xFFF0) == win::SC_RESTORE) {
        if (!m_Account.IsSignedIn() && m_DisableWnd) {
            m_DisableWnd->ShowOverOwner();
        }
        if (m_hAccountDialog && win::IsWindow(m_hAccountDialog)) {
            win::ShowWindow(m_hAccountDialog, win::SW_SHOWNORMAL);
        } else if (m_Account.IsSignedIn()) {
            HideDisableWnd();
        }
    }
    return false;
}

// A refused second start asks for the window: back from the taskbar or the
// tray, in front.
void MainFrame::RestoreFromHandOver() {
    if (win::IsIconic(m_hWnd)) {
        win::SwitchToThisWindow(m_hWnd, FALSE);
        win::SendMessageW(m_hWnd, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    } else if (!win::IsWindowVisible(m_hWnd)) {
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW);
        // Shown this way the window is also activated, in front.
        win::SetForegroundWindow(m_hWnd);
        if (m_hAccountDialog && win::IsWindow(m_hAccountDialog)) {
            win::ShowWindow(m_hAccountDialog, win::SW_SHOWNORMAL);
        }
    }
    if (!m_Account.IsSignedIn()) {
        if (m_DisableWnd) {
            m_DisableWnd->ShowOverOwner();
        }
    } else {
        HideDisableWnd();
    }
}

DuiLib::LRESULT MainFrame::OnClose(DuiLib::UINT, DuiLib::WPARAM wParam, DuiLib::LPARAM,
                                   DuiLib::BOOL& bHandled) {
    const auto request = static_cast<MainWindowClose>(wParam);
    if (request == MainWindowClose::kForUpdate) {
        m_ClosingForUpdate = 1;
    }
    const bool real_close = request == MainWindowClose::kClose ||
                            request == MainWindowClose::kForUpdate ||
                            request == MainWindowClose::kExit;
    if (!real_close && ClosesToTray()) {
        // Hidden to the tray: the window stays, and comes back from there.
        HideToTrayOnClose();
        bHandled = TRUE;
        return 0;
    }
    // The video pop-up's browser is none of the browser client's: it goes
    // first, as with the tray's exit, instead of outliving the loop.
    if (VideoPopup* video = m_Parts.video) {
        video->CloseVideo();
    }
    CloseBrowsersForExit();
    bHandled = TRUE;
    return 0;
}

// The exit: every browser is closed through the browser layer first; the
// last one to go ends the message loop, and start-up then destroys this
// window. Without any browser the loop ends at once.
void MainFrame::CloseBrowsersForExit() {
    win::ShowWindow(m_hWnd, win::SW_HIDE);
    HideDisableWnd();
    // An open account window goes first, so that its modal loop ends with
    // it: the end of the message loop would leave the window without its
    // object, which lives only as long as that loop.
    if (m_hAccountDialog && win::IsWindow(m_hAccountDialog)) {
        win::DestroyWindow(m_hAccountDialog);
    }
    WebClient* client = GetWebClient();
    if (!client || client->BrowserCount() == 0) {
        CefQuitMessageLoop();
        return;
    }
    client->CloseAllForExit();
}

// One latest-version window, made once (again if its window has gone) and
// shown in the middle of the screen each time.
void MainFrame::ShowLatestVersion() {
    if (!m_LatestVersionWnd || !win::IsWindow(m_LatestVersionWnd->GetHWND())) {
        m_LatestVersionWnd = std::make_unique<LatestVersionRemindWnd>();
        m_LatestVersionWnd->Create(m_hWnd, L"提示窗口", 0x96C80000, 0, 0, 0, 600, 320);
    }
    m_LatestVersionWnd->ShowCentered();
}

// The first browser exists: with a session from the automatic sign-in it is
// applied; otherwise the content waits under the overlay, the home lists
// load, the famous-teacher section opens and the sign-in window is asked
// for, all with the main window.
void MainFrame::OnMainBrowserCreated() {
    const MainFrameParts& parts = m_Parts;
    if (m_Account.AutoSignInResult() != 0) {
        if (parts.accounts) {
            parts.accounts->ApplyLoginSession(*this);
        }
        return;
    }
    LayOverlay();
    m_Sections.LayoutCurrentBrowser();
    m_Sections.OpenSignedOutSections();
    AskForSignIn();
}

void MainFrame::AskForSignIn() {
    // The account windows show the main window with theirs; one hidden to
    // the tray before the first browser came stays where the user put it.
    if (!win::IsWindowVisible(m_hWnd)) {
        m_SignInWaitsForWindow = true;
        return;
    }
    m_SignInWaitsForWindow = false;
    win::PostMessageW(m_hWnd, WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 0);
}

void MainFrame::LayOverlay() {
    // The overlay lies under the account windows; without them it would
    // only lock the user out of the window.
    if (!m_DisableWnd && m_Parts.accounts) {
        m_DisableWnd = std::make_unique<DisableWnd>(m_hWnd, MainFrameMarksRef(*this));
        if (!m_DisableWnd->CreateOverlay()) {
            m_DisableWnd.reset();
        }
    }
    if (!m_DisableWnd) {
        return;
    }
    // Over a hidden window it would stand alone on the desktop; the window's
    // return shows it.
    if (!m_Account.IsSignedIn() && win::IsWindowVisible(m_hWnd)) {
        m_DisableWnd->ShowOverOwner();
    } else {
        m_DisableWnd->ShowWindow(false);
    }
}

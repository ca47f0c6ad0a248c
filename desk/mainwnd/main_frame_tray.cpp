// The main window and the tray: close to the tray, back from the icon, the
// icon's menu at the pointer, the commands of the window's old menu and the
// hover that follows the pointer.

#include "desk/core/posted/mrdk_messages.h"
#include "desk/feedback/feedback_wnd.h"
#include "desk/mainwnd/hover_effects.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_window.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/settings_window_role.h"
#include "desk/shell/user_panel_role.h"
#include "desk/ui/disable_wnd.h"
#include "desk/ui/latest_version_wnd.h"
#include "platform/win/ui/window.h"

namespace {

constexpr wchar_t kUpdaterWindowClass[] = L"MRDKUpdateFrame";
// A window some desktops' helpers put beside the program: hidden and shown
// with the main window when it exists.
constexpr wchar_t kIrregularWindowClass[] = L"__IrregularWindowClass";

void HideWindowOfClass(const wchar_t* window_class) {
    if (win::HWND hwnd = win::FindWindowW(window_class, nullptr)) {
        win::ShowWindow(hwnd, win::SW_HIDE);
    }
}

bool IsLiveWindow(win::HWND hwnd) {
    return hwnd && win::IsWindow(hwnd);
}

}  // namespace

void MainFrame::ShowSubjectChooser(bool show) {
    if (win::HWND chooser = OpenSubjectChooser()) {
        win::ShowWindow(chooser, show ? win::SW_SHOWNORMAL : win::SW_HIDE);
    }
}

void MainFrame::SettleOverlay() {
    if (m_Account.IsSignedIn()) {
        HideDisableWnd();
    } else if (m_DisableWnd) {
        m_DisableWnd->ShowOverOwner();
    }
}

win::HWND MainFrame::OpenSubjectChooser() const {
    const win::HWND chooser = m_Parts.pages ? m_Parts.pages->SubjectChooser() : nullptr;
    return IsLiveWindow(chooser) ? chooser : nullptr;
}

DuiLib::HWND MainFrame::FeedbackHwnd() const {
    return m_FeedbackWnd ? m_FeedbackWnd->GetHWND() : nullptr;
}

DuiLib::HWND MainFrame::LatestVersionHwnd() const {
    return m_LatestVersionWnd ? m_LatestVersionWnd->GetHWND() : nullptr;
}

void MainFrame::HideToTray() {
    ShowSubjectChooser(false);
    win::ShowWindow(GetHWND(), win::SW_HIDE);
    if (SettingsWindow* settings = m_Parts.settings) {
        settings->HideSettings();
    }
    HideWindowOfClass(kUpdaterWindowClass);
    HideWindowOfClass(kIrregularWindowClass);
    if (IsLiveWindow(AccountDialog())) {
        win::ShowWindow(AccountDialog(), win::SW_HIDE);
    }
    HideDisableWnd();
}

void MainFrame::HideToTrayOnClose() {
    // Left on the screen, the chooser would wait for an answer over nothing.
    ShowSubjectChooser(false);
    win::ShowWindow(GetHWND(), win::SW_HIDE);
    if (win::FindWindowW(kUpdaterWindowClass, nullptr)) {
        if (IsLiveWindow(FeedbackHwnd())) {
            win::ShowWindow(FeedbackHwnd(), win::SW_HIDE);
        }
        HideWindowOfClass(kIrregularWindowClass);
        HideWindowOfClass(kUpdaterWindowClass);
        if (SettingsWindow* settings = m_Parts.settings) {
            settings->HideSettings();
        }
    }
    if (m_LatestVersionWnd) {
        win::ShowWindow(m_LatestVersionWnd->GetHWND(), win::SW_HIDE);
    }
    // Hidden with the window, the overlay would otherwise stay alone on the
    // screen over nothing.
    HideDisableWnd();
}

void MainFrame::RestoreFromTray() {
    const win::HWND hwnd = GetHWND();
    if (win::IsIconic(hwnd)) {
        win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    } else if (!win::IsWindowVisible(hwnd)) {
        win::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW);
        if (win::GetForegroundWindow() != hwnd) {
            win::SetForegroundWindow(hwnd);
        }
        ShowSubjectChooser(true);
    }
    if (IsLiveWindow(AccountDialog())) {
        win::ShowWindow(AccountDialog(), win::SW_SHOWNORMAL);
    }
    SettleOverlay();
}

void MainFrame::OnTrayNotify(win::LPARAM mouse_message) {
    switch (static_cast<win::UINT>(mouse_message)) {
        case win::WM_LBUTTONDOWN:
            RestoreFromTray();
            break;
        case win::WM_RBUTTONUP:
            OpenTrayMenu();
            break;
        default:
            break;
    }
}

unsigned TrayMenuAlignment(const win::RECT& work, int screen_width, int screen_height,
                           win::POINT cursor) {
    constexpr unsigned kLeft = 2;
    constexpr unsigned kTop = 4;
    constexpr unsigned kRight = 8;
    constexpr unsigned kBottom = 16;
    const bool room_below = cursor.y + 200 < screen_height;
    const bool room_right = cursor.x + 150 < screen_width;
    if (work.right - work.left < screen_width) {
        // A task bar at the right opens the menu to the left of the pointer,
        // one at the left to the right of it.
        const unsigned side = work.left == 0 ? kRight : kLeft;
        return side | (room_below ? kTop : kBottom);
    }
    if (work.bottom - work.top < screen_height && work.top != 0) {
        return kTop | (room_right ? kLeft : kRight);
    }
    return kBottom | (room_right ? kLeft : kRight);
}

namespace {

// The commands of the window's own menu of old: show, close, nothing.
constexpr win::WPARAM kCommandShow = 40007;
constexpr win::WPARAM kCommandClose = 40008;
constexpr win::WPARAM kCommandNone = 40009;

}  // namespace

bool MainFrame::RunWindowMenuCommand(win::WPARAM command) {
    if (command == kCommandShow) {
        win::ShowWindow(GetHWND(), win::SW_SHOWNORMAL);
        if (IsLiveWindow(AccountDialog())) {
            win::ShowWindow(AccountDialog(), win::SW_SHOWNORMAL);
        }
        return true;
    }
    if (command == kCommandClose) {
        // A real close: the browsers close first and the window goes after
        // the last of them, never under them.
        win::PostMessageW(GetHWND(), win::WM_CLOSE, CloseParam(MainWindowClose::kClose), 0);
        return true;
    }
    return command == kCommandNone;
}

bool MainFrame::HoverFollowsPointer(win::LPARAM lparam) {
    MainFrameHover::Frame hover;
    hover.manager = GetPaintManager();
    hover.outside_picture = m_Controls.m_LoginOutsidePic;
    hover.outside_picture_hot = m_OutsidePicHot != 0;
    // The lent regions' controls take their look in their features.
    if (UserPanel* panel = m_Parts.panel) {
        hover.member_area = [this, panel](DuiLib::CControlUI* c) {
            panel->OnPointerOver(*this, c);
        };
    }
    if (NativePages* pages = m_Parts.pages) {
        hover.pages = [this, pages](DuiLib::CControlUI* c) { pages->OnPointerOver(m_Sections, c); };
    }
    const win::POINT at{win::GET_X_LPARAM(lparam), win::GET_Y_LPARAM(lparam)};
    std::wstring control;
    if (!m_Hover.OnMouseMove(hover, at, &control)) {
        return false;
    }
    AccountWindows* accounts = m_Parts.accounts;
    if (accounts && control != L"ChangeCount" && control != L"ButtonSwitchLogin") {
        accounts->HideChangeUser();
    }
    return true;
}

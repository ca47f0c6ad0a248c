/*
 * Implements the shared account window. Create records the window as the account window on show
 * and centres it over its owner, and the final message forgets it again. MessageHandler drops
 * Ctrl+C and Ctrl+V in the two password edits before the kit sees them. HandleMessage passes keys
 * to the subclass's OnKey, swallows the context menu and Alt+F4, and refuses WM_CLOSE until the
 * main window allows it or CloseDialog has set m_Closing. It also hands request-done messages to
 * the jobs.
 */
#include "desk/account/register/account_window.h"

#include "desk/account/account_helpers.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kAccountWindowStyle = win::WS_POPUP | win::WS_BORDER | win::WS_DLGFRAME |
                                      win::WS_SYSMENU | win::WS_VISIBLE | win::WS_CLIPSIBLINGS |
                                      win::WS_CLIPCHILDREN;
constexpr int kWidth = 540;
constexpr int kHeight = 344;

// Null for a null control or for one without the Edit interface, so each edit helper does nothing
// for such a control.
CEditUI* AsEdit(CControlUI* control) {
    return control ? static_cast<CEditUI*>(control->GetInterface(L"Edit")) : nullptr;
}

}  // namespace

AccountWindow::AccountWindow(AccountArea* frame, const wchar_t* class_name, const wchar_t* title,
                             const wchar_t* skin, const wchar_t* icon_place)
    : m_Main(frame),
      m_ClassName(class_name),
      m_Title(title),
      m_Skin(skin),
      m_WarningIcon(std::wstring(L"file='registerWnd\\warring.png' ") + icon_place),
      m_TickIcon(std::wstring(L"file='registerWnd\\ok.png' ") + icon_place) {}

AccountWindow::~AccountWindow() = default;

HWND AccountWindow::Create(HWND owner) {
    HWND hwnd =
        WindowImplBase::Create(owner, m_Title, kAccountWindowStyle, 0, 0, 0, kWidth, kHeight);
    if (hwnd) {
        // Only a window that was created is noted and centred; a failed Create returns null and
        // leaves the main window's record alone.
        m_Main.NoteAccountWindow(hwnd);
        CenterOverWindow(hwnd, owner, kWidth, kHeight);
    }
    return hwnd;
}

void AccountWindow::OnFinalMessage(HWND hwnd) {
    m_Main.ForgetAccountWindow(hwnd);
    WindowImplBase::OnFinalMessage(hwnd);
}

void AccountWindow::CloseDialog(UINT code) {
    // Set before Close, so the WM_CLOSE that follows passes the main window's check in
    // HandleMessage.
    m_Closing = true;
    Close(code);
}

std::wstring AccountWindow::TextOf(const CControlUI* control) {
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

void AccountWindow::CreateTips(CMrTooltip* tips, int count) {
    for (int i = 0; i < count; ++i) {
        tips[i].Create(m_hWnd, L"mrTooltip", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN,
                       0, 0, 0, 253, 42);
        tips[i].ShowWindow(false, false);
    }
}

void AccountWindow::ShowTip(CMrTooltip& tip, const std::wstring& text, CControlUI* anchor,
                            bool warn) {
    if (!anchor) {
        return;
    }
    tip.SetTip(text, anchor->GetPos());
    win::UpdateWindow(m_hWnd);
    tip.ShowTip(true);
    if (warn) {
        ShowWarning(anchor);
    }
}

void AccountWindow::SetIcon(CControlUI* icon, const std::wstring& picture) {
    if (icon) {
        icon->SetBkImage(picture.c_str());
    }
}

void AccountWindow::FocusAtEnd(CControlUI* control) {
    CEditUI* edit = AsEdit(control);
    if (!edit) {
        return;
    }
    edit->SetFocus();
    // The caret goes at the end as a selection from the text's length to itself, for example 0 to
    // 0 on an empty edit.
    const long end = static_cast<long>(edit->GetText().size());
    edit->SetSel(end, end);
}

void AccountWindow::LimitEdit(CControlUI* control, size_t chars) {
    if (CEditUI* edit = AsEdit(control)) {
        edit->SetMaxChar(static_cast<UINT>(chars));
    }
}

void AccountWindow::AskForSignInWindow(LPARAM page) {
    // The main window is told first, then the window closes with code 1 through CloseDialog, so
    // its own close is not refused.
    m_Main.HandOverAccountWindow(m_hWnd, 1, static_cast<int>(page));
    CloseDialog(1);
}

void AccountWindow::SetPasswordEdits(CControlUI* first, CControlUI* second) {
    m_pPasswordEdits[0] = first;
    m_pPasswordEdits[1] = second;
}

LRESULT AccountWindow::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    CControlUI* focus = m_PaintManager.GetFocus();
    // GetKeyState is negative while Control is held down.
    const bool copy_or_paste = uMsg == win::WM_KEYDOWN && (wParam == 'C' || wParam == 'V') &&
                               win::GetKeyState(win::VK_CONTROL) < 0;
    // The non-null focus check matters: password slots that were never set are null and would
    // otherwise match a window with no focus.
    if (copy_or_paste && focus && (focus == m_pPasswordEdits[0] || focus == m_pPasswordEdits[1])) {
        bHandled = true;
        return 1;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

LRESULT AccountWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (uMsg) {
        case win::WM_KEYDOWN:
            if (OnKey(wParam, &result)) {
                return result;
            }
            break;
        case win::WM_CONTEXTMENU:
            return 1;
        case win::WM_SYSKEYDOWN:
            // Alt+F4 arrives as WM_SYSKEYDOWN with VK_F4 and is swallowed here.
            if (wParam == win::VK_F4) {
                return 0;
            }
            break;
        case win::WM_CLOSE:
            if (!m_Closing && !m_Main.LetsAccountWindowsClose()) {
                // A refused close shows the window again and reports the message as handled.
                ShowWindow(true, true);
                return 0;
            }
            break;
        case WM_MRDK_ACCOUNT_REQUEST_DONE:
            // A ticket that Finish does not know, or has not finished, falls through to the base
            // handler.
            if (m_Jobs.Finish(wParam)) {
                return 0;
            }
            break;
        default:
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

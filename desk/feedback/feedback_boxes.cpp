/*
 * Implements two small feedback windows on a shared base that finds the skin's text label, centres
 * the window and lets the close message continue to default handling. The question box turns its
 * closebtn, Cancle and Ok clicks, and the system close command, into answer codes passed to Close.
 * The reminder notice is created over the feedback window and disables that window's close and
 * picture-delete buttons. It starts a timer once its controls are ready and closes itself when the
 * timer fires or a button is clicked. On closing it can post a close to its owner, and it clears
 * its shown mark.
 */
#include "desk/feedback/feedback_boxes.h"

#include "desk/feedback/feedback_wnd.h"
#include "desk/ui/small_window_syscommand.h"

using namespace DuiLib;

namespace {

constexpr DWORD kNoticeStyle = 0x96C80000;  // pop-up, visible, caption, system menu, clipping

// Kills the timer first so it cannot fire again, then posts WM_CLOSE so the close runs through the
// window's OnClose like any other close.
void AutoCloseNotice(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    win::KillTimer(hwnd, id);
    win::PostMessageW(hwnd, win::WM_CLOSE, 0, 0);
}

}  // namespace

// ---- what both share ----

void FeedbackSmallWindow::InitWindow() {
    // Looks the label up by the name in m_sLabel; the pointer stays null when the skin has no such
    // control, which SetText tolerates.
    m_pText = m_PaintManager.FindControl(m_sLabel);
    CenterWindow();
}

void FeedbackSmallWindow::SetText(const std::wstring& text) {
    if (m_pText) {
        m_pText->SetText(text.c_str());
    }
}

LRESULT FeedbackSmallWindow::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Leaves the message unhandled so the window's default close still runs.
    bHandled = FALSE;
    return 0;
}

LRESULT FeedbackSmallWindow::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Marks hover as handled and does nothing else with it.
    bHandled = TRUE;
    return 0;
}

// ---- FeedBackMsgBox ----

LPCTSTR FeedBackMsgBox::GetWindowClassName() const {
    return L"MsgBoxWnd";
}

CDuiString FeedBackMsgBox::GetSkinFile() {
    return L"MsgBox.xml";
}

CDuiString FeedBackMsgBox::GetZIPFileName() const {
    return L"MsgBox.zip";
}

void FeedBackMsgBox::Notify(TNotifyUI& msg) {
    // A notification without a sender gets an empty name, which matches no button.
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        if (name == L"closebtn") {
            Close(kAnswerClosed);
            return;
        }
        if (name == L"Cancle") {
            Close(kAnswerCancle);
            return;
        }
        if (name == L"Ok") {
            Close(kAnswerOk);
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT FeedBackMsgBox::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = TRUE;
    // Masks off the low four bits, which the system uses internally in the command value.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        // The desktop's close answers as the box's own close button: the
        // question is not taken for a yes.
        Close(kAnswerClosed);
        return 0;
    }
    // Every other command goes to the handler the small windows share.
    return HandleSmallWindowSysCommand(m_hWnd, m_PaintManager, wParam, lParam);
}

// ---- FeedBackReMind ----

LPCTSTR FeedBackReMind::GetWindowClassName() const {
    return L"ReMindFdbWnd";
}

CDuiString FeedBackReMind::GetSkinFile() {
    return L"ReMindFdbk.xml";
}

CDuiString FeedBackReMind::GetZIPFileName() const {
    return L"ReMindFdb.zip";
}

HWND FeedBackReMind::Create(HWND owner, CFeedBackWnd* feedback) {
    m_hParent = owner;
    // Creates the notice at a fixed size of 175 by 54.
    HWND hwnd = WindowImplBase::Create(owner, L"FeedBackReWnd", kNoticeStyle, 0, 0, 0, 175, 54);
    if (feedback) {
        // The picture-delete button is disabled only when the close button is found as well.
        if (CControlUI* close = feedback->GetPaintManager()->FindControl(L"closebtn")) {
            close->SetEnabled(false);
            if (CControlUI* del = feedback->GetPaintManager()->FindControl(L"picDelBtn")) {
                del->SetEnabled(false);
            }
        }
    }
    // Set after Create and cleared by OnClose, so it follows the notice's lifetime.
    m_bShown = true;
    return hwnd;
}

void FeedBackReMind::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
        // Starts the auto-close timer once the window's controls exist; AutoCloseNotice ends it.
        win::SetTimer(m_hWnd, kAutoCloseTimer, kAutoCloseMs, &AutoCloseNotice);
    } else if (msg.sType == DUI_MSGTYPE_CLICK && (name == L"Ok" || name == L"closebtn")) {
        // Ok and the close button both close with 0, Cancle with 1.
        Close(0);
        return;
    } else if (msg.sType == DUI_MSGTYPE_CLICK && name == L"Cancle") {
        Close(1);
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT FeedBackReMind::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    FeedbackSmallWindow::OnClose(uMsg, wParam, lParam, bHandled);
    // The owner's close is posted, not sent, so it runs after this close has finished.
    if (m_bCloseParent && m_hParent) {
        win::PostMessageW(m_hParent, win::WM_CLOSE, 0, 0);
    }
    m_bShown = false;
    return 0;
}

// Unlike the question box, the system close here also goes to the shared handler.
LRESULT FeedBackReMind::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = TRUE;
    return HandleSmallWindowSysCommand(m_hWnd, m_PaintManager, wParam, lParam);
}

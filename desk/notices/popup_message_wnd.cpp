/*
 * Shows the member's pop-up notice. PlanPopUpSlide picks the panel side and the start point,
 * StartSlide arms a 20 ms timer whose ticks reach SlideStep through HandleMessage, and HideAway
 * stops the slide and hides the window. Notices come from the owner or, when there is none,
 * straight from the pop-up queue file. A close request shows the window instead until CloseForExit
 * or the owner's MainWindowExiting lets it through, and the object deletes itself after its last
 * message.
 */
#include "desk/notices/popup_message_wnd.h"

#include "common/sysutil/text_conversion.h"
#include "desk/core/messages/message_store.h"
#include "desk/notices/local_notices.h"
#include "desk/notices/notice_view.h"
#include "desk/ui/text_width.h"
#include "platform/win/files.h"

using namespace DuiLib;

namespace {

// Pop-up, caption, system menu, clipping; made hidden, as a notice shows
// itself without taking the keyboard.
constexpr DWORD kPopUpStyle = 0x86C80000;
constexpr DWORD kPopUpExStyle = win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST;
constexpr int kMargin = 5;

// Per UTF-16 unit, as the cut measures it.
double CutWidth(wchar_t c) {
    auto code = static_cast<std::uint32_t>(c);
    if (code > 0xFFFF)
        return 24;  // two units above U+00FF
    if (code > 255)
        return 12;
    if (code >= 'a' && code <= 'z')
        return 5.4;
    return 6.5;
}

}  // namespace

PopUpSlide PlanPopUpSlide(const RECT& work, const RECT& monitor, int width, int height) {
    // For a bottom panel, with work {0,0,1280,984} on a 1280 x 1024 monitor, the area is not
    // narrower and is lower but keeps its top, so the pop-up slides up from x = 1280 - 251 - 5 =
    // 1024, y = 984.
    const bool narrower = work.right - work.left < monitor.right - monitor.left;
    const bool lower = work.bottom - work.top < monitor.bottom - monitor.top;
    if (narrower && work.left == monitor.left)
        return {kSlideLeft, work.right, work.bottom - height - kMargin};
    if (narrower)
        return {kSlideRight, work.left - width, work.bottom - height - kMargin};
    if (lower && work.top != monitor.top)
        return {kSlideDown, work.right - width - kMargin, work.top - height};
    return {kSlideUp, work.right - width - kMargin, work.bottom};
}

std::wstring CutPopUpText(const std::wstring& text) {
    // 64 '字' estimate to 768, so the walk runs; at 12 a unit it reaches 672 at index 55, which
    // keeps 55 units plus "...". A walk that never reaches 668 keeps the whole text before the
    // "...".
    if (EstimateTextWidth(text.c_str()) <= 767)
        return text;
    double width = 0;
    size_t keep = 0;
    for (; keep < text.size(); ++keep) {
        width += CutWidth(text[keep]);
        if (width >= 668)
            break;
    }
    return text.substr(0, keep) + L"...";
}

CPopUpServerMessage::CPopUpServerMessage(NoticeWindows* owner) : m_Owner(owner) {}

HWND CPopUpServerMessage::CreatePopUp() {
    return Create(nullptr, L"消息", kPopUpStyle, kPopUpExStyle, 0, 0, 0, 0);
}

std::string CPopUpServerMessage::StoreUser() const {
    return m_Owner ? m_Owner->StoreUser() : "0";
}

LPCTSTR CPopUpServerMessage::GetWindowClassName() const {
    return L"MRDKPopMessage";
}

CDuiString CPopUpServerMessage::GetSkinFile() {
    return L"Message\\ProupMessage.xml";
}

void CPopUpServerMessage::InitWindow() {
    m_pEdit = dynamic_cast<CRichEditUI*>(m_PaintManager.FindControl(L"ShowMessageEdit"));
}

void CPopUpServerMessage::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    // The base cleanup runs first and the owner is told before the delete; nothing may use a
    // member after it.
    if (m_Owner)
        m_Owner->WindowGone(this);
    delete this;
}

void CPopUpServerMessage::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        OnClick(msg);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CPopUpServerMessage::OnClick(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn") {
        HideAway();
    } else if (name == L"WatchMessage") {
        if (m_Owner)
            m_Owner->OpenMessageCentre();
    } else if (name == L"NextMessage") {
        if (m_Owner) {
            m_Owner->ShowNextNotice();
        } else {
            // Without an owner the queue file is read directly. Either way the button is refreshed
            // afterwards, which hides it once nothing waits.
            ShowNextMessage(PopUpQueueFilePath());
        }
        UpdateNextButton();
    }
}

LRESULT CPopUpServerMessage::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The system uses the low four bits of the command, so they are masked off before the
    // comparison.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        // The desktop's close hides the pop-up as its own button does.
        bHandled = TRUE;
        HideAway();
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CPopUpServerMessage::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // A WM_CLOSE arriving while neither the owner's exit mark nor m_bClosing is set shows the
    // window and returns 0, so the base never closes it.
    if (uMsg == win::WM_CLOSE && !(m_Owner && m_Owner->MainWindowExiting()) && !m_bClosing) {
        ShowWindow(true, true);
        return 0;
    }
    if (uMsg == win::WM_TIMER && wParam == kSlideTimerId)
        SlideStep();
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CPopUpServerMessage::CloseForExit(UINT code) {
    // The mark is set before Close so that HandleMessage lets this WM_CLOSE through.
    m_bClosing = true;
    Close(code);
}

void CPopUpServerMessage::SetPopUpText(const wchar_t* text) {
    if (m_pEdit)
        m_pEdit->SetText(CutPopUpText(text ? text : L"").c_str());
}

int CPopUpServerMessage::ShowNextMessage(const std::string& queue_path) {
    StoredNotice notice;
    // When nothing of the member's waits, ShowNotice is not called and the edit keeps its text.
    if (!TakeNewestNotice(queue_path, StoreUser(), &notice))
        return 0;
    ShowNotice(notice);
    return 1;
}

void CPopUpServerMessage::ShowNotice(const StoredNotice& notice) {
    // SetText replaces all the text, so it has to come before the lines are appended; only the
    // main text is cut.
    SetPopUpText(Utf8ToWide(notice.text).c_str());
    AppendNoticeLines(m_pEdit, notice.lines);
}

void CPopUpServerMessage::UpdateNextButton() {
    if (CControlUI* next = m_PaintManager.FindControl(L"NextMessage"))
        next->SetVisible(m_Owner ? m_Owner->HasMoreNotices()
                                 : HasUserNotices(PopUpQueueFilePath(), StoreUser()));
}

void CPopUpServerMessage::StartSlide(const RECT& work, const RECT& monitor) {
    const PopUpSlide slide = PlanPopUpSlide(work, monitor, kWidth, kHeight);
    m_nDirection = slide.direction;
    m_nTargetX = m_nCurrentX = slide.x;
    m_nTargetY = m_nCurrentY = slide.y;
    // m_bSliding stays false when the timer cannot be set.
    m_bSliding = win::SetTimer(m_hWnd, kSlideTimerId, 20, nullptr) != 0;
}

void CPopUpServerMessage::SlideStep() {
    bool moving = false;
    // Moving up from y = 984, the window keeps moving while 984 - 5k > 984 - 162, which takes 33
    // steps and leaves it at 819. Each side stops once it has moved at least the window's size.
    switch (m_nDirection) {
        case kSlideDown:
            moving = m_nCurrentY - m_nTargetY < kHeight;
            m_nCurrentY += moving ? m_nStep : 0;
            break;
        case kSlideRight:
            moving = m_nCurrentX - m_nTargetX < kWidth;
            m_nCurrentX += moving ? m_nStep : 0;
            break;
        case kSlideLeft:
            moving = m_nCurrentX > m_nTargetX - kWidth;
            m_nCurrentX -= moving ? m_nStep : 0;
            break;
        case kSlideUp:
            moving = m_nCurrentY > m_nTargetY - kHeight;
            m_nCurrentY -= moving ? m_nStep : 0;
            break;
        default:
            moving = true;
            break;
    }
    if (!moving) {
        win::KillTimer(m_hWnd, kSlideTimerId);
        m_bSliding = false;
    }
    // A notice never takes the keyboard from what the user types into; a
    // click on it makes it the active window.
    ShowWindow(true, false);
    win::MoveWindow(m_hWnd, m_nCurrentX, m_nCurrentY, kWidth, kHeight, TRUE);
}

void CPopUpServerMessage::HideAway() {
    // The timer is stopped first because a later tick would show the window again.
    win::KillTimer(m_hWnd, kSlideTimerId);
    m_bSliding = false;
    win::MoveWindow(m_hWnd, 0, 0, 0, 0, TRUE);
    ShowWindow(false, true);
}

void DeletePopUpQueueFile() {
    const std::wstring queue = win::FromSystemPath(PopUpQueueFilePath());
    if (win::PathFileExists(queue))
        win::DeleteFile(queue);
}

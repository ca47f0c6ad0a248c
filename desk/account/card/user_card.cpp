/*
 * Fills and runs the small user card window. CreateCard makes the hidden pop-up over the owner,
 * InitWindow binds the three text controls from the skin, and SetUserRecord writes the name, the
 * school and the grade or subject into them. While m_Shown is set, a pointer leave, a system close
 * and the exit button each become messages posted to the owner, which decides when to close the
 * card. OnFinalMessage runs the ended callback and then deletes the object, so nothing may touch
 * it after its window is destroyed.
 */
#include "desk/account/card/user_card.h"

#include "common/sysutil/text_conversion.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/user/subjects.h"
#include "desk/ui/find_controls.h"
#include "platform/win/ui/window.h"

namespace {

// The text and the tooltip get the same string, so a value cut off in the control can still be
// read by hovering. A null control is skipped, so SetUserRecord does not fail before InitWindow
// has found the controls.
void SetTextAndTip(DuiLib::CControlUI* control, const std::wstring& text) {
    if (control) {
        control->SetText(text.c_str());
        control->SetToolTip(text.c_str());
    }
}

}  // namespace

LoginToolTip::LoginToolTip(DuiLib::HWND owner) : m_Owner(owner) {}

DuiLib::HWND LoginToolTip::CreateCard(DuiLib::POINT at) {
    constexpr DuiLib::DWORD kStyle = win::WS_POPUP | win::WS_BORDER | win::WS_DLGFRAME |
                                     win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    // The window is created at the given screen point with the fixed size kWidth × kHeight (232 ×
    // 169) and no extended style.
    return Create(m_Owner, L"LoginToolTip", kStyle, 0, at.x, at.y, kWidth, kHeight);
}

void LoginToolTip::InitWindow() {
    FindControls(
        m_PaintManager,
        {{L"ButtonName", &m_Name}, {L"ButtonSchool", &m_School}, {L"ButtonSubject", &m_Subject}});
}

void LoginToolTip::SetUserRecord(const UserRecord& user) {
    // The nickname is preferred, and the login name is used when it is empty. Both are UTF-8 and
    // are converted to wide text for the controls.
    const std::string& name = user.nickname.empty() ? user.loginName : user.nickname;
    SetTextAndTip(m_Name, Utf8ToWide(name));
    // An empty school shows a fixed placeholder text instead of a blank label.
    SetTextAndTip(m_School,
                  user.school.empty() ? std::wstring(L"暂无学校信息") : Utf8ToWide(user.school));
    // Type 1 shows the grade text as stored. Every other type shows the subject code turned into a
    // name by SubjectCodeToName.
    const std::wstring subject =
        user.type == 1 ? Utf8ToWide(user.grade) : SubjectCodeToName(Utf8ToWide(user.subject));
    SetTextAndTip(m_Subject, subject);
}

void LoginToolTip::CloseTip() {
    // The mark is cleared before closing, so a pointer leave that the window reports while going
    // away posts nothing more to the owner.
    m_Shown = false;
    Close(1);
}

void LoginToolTip::PostToOwner(DuiLib::UINT message) {
    win::PostMessageW(m_Owner, message, 0, 0);
}

DuiLib::LRESULT LoginToolTip::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                            DuiLib::LPARAM lParam) {
    // The window layer reports the pointer leaving without being asked.
    if (uMsg == win::WM_MOUSELEAVE && m_Shown) {
        // This only posts. The owner does the closing, and the message still goes on to the base
        // handler.
        PostToOwner(WM_MRDK_CLOSE_USER_CARD);
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void LoginToolTip::Notify(DuiLib::TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && msg.pSender->GetName() == L"ButtonExit") {
        // The log-out request is posted before the close request, so the owner receives them in
        // that order.
        PostToOwner(WM_MRDK_LOGOUT_REQUEST);
        if (m_Shown) {
            PostToOwner(WM_MRDK_CLOSE_USER_CARD);
        }
    }
    WindowImplBase::Notify(msg);
}

// A system close asks the owner, which keeps the card, to close it.
DuiLib::LRESULT LoginToolTip::OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                           DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    // The system uses the low four bits of the command code, so they are masked off before
    // comparing with SC_CLOSE.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        bHandled = TRUE;
        if (m_Shown) {
            PostToOwner(WM_MRDK_CLOSE_USER_CARD);
        } else {
            // A card not marked shown closes itself with result 1 instead of asking the owner.
            Close(1);
        }
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void LoginToolTip::OnFinalMessage(DuiLib::HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (m_OnEnded) {
        m_OnEnded();
    }
    // This must stay last: the callback runs while the object still exists, so its keeper can drop
    // the pointer first.
    delete this;
}

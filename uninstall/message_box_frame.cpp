/*
 * Shows the uninstaller's yes/no question as a modal window built from the skin files, and turns
 * the user's choice into an Answer. AskQuestion creates a CMessageBoxFrame, checks that the skin
 * gave it both buttons, fills in the question and runs the window modally. HandleMessage and
 * OnClick set m_nResult to 1 for a yes and close the window. AskQuestion reads that result once
 * the modal loop returns.
 */
#include "uninstall/message_box_frame.h"

#include <memory>

namespace mirel::uninstall {

namespace {

// Overlapped window, visible.
constexpr DuiLib::DWORD kMessageBoxStyle = 0x10CF0000u;

}  // namespace

DuiLib::LPCTSTR CMessageBoxFrame::GetWindowClassName() const {
    return L"InstallMessageBoxWnd";
}

DuiLib::CDuiString CMessageBoxFrame::GetSkinFolder() {
    return L"skin\\";
}

DuiLib::CDuiString CMessageBoxFrame::GetSkinFile() {
    return L"MessageBox.xml";
}

DuiLib::LRESULT CMessageBoxFrame::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                                DuiLib::LPARAM lParam) {
    // Enter counts as yes; the result is set before Close so that GetResult already reads 1 when
    // the modal loop returns. Every other message goes to the base class.
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_RETURN) {
        m_nResult = 1;
        Close();
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CMessageBoxFrame::OnClick(DuiLib::TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    // A notification without a sender gives an empty name, which matches no button and so closes
    // nothing.
    DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (name == L"CloseBtn" || name == L"NOBtn") {
        // A no leaves the result at 0. The owner is enabled again and given the focus before this
        // window goes.
        DuiLib::HWND parent = win::GetWindowOwner(m_hWnd);
        if (parent) {
            win::EnableWindow(parent, TRUE);
            win::SetFocus(parent);
        }
        Close();
    } else if (name == L"YESBtn") {
        m_nResult = 1;
        Close();
    }
}

bool CMessageBoxFrame::HasButtons() {
    return m_PaintManager.FindControl(L"YESBtn") && m_PaintManager.FindControl(L"NOBtn");
}

Answer AskQuestion(DuiLib::HWND owner, const wchar_t* question) {
    auto box = std::make_unique<CMessageBoxFrame>();
    // On failure nothing was shown, so the caller learns that no question was asked.
    if (!box->Create(owner, L"MessageBoxWnd", kMessageBoxStyle, win::WS_EX_WINDOWEDGE)) {
        return Answer::kNoWindow;
    }
    box->ShowCaptionOnDesktop(L"boxCaption");
    if (!box->HasButtons()) {
        // A box without both buttons is destroyed unshown instead of being run modally.
        win::DestroyWindow(box->GetHWND());
        return Answer::kNoWindow;
    }
    // A skin without "TextLab" still gets its box, just without the question's text.
    if (DuiLib::CControlUI* text = box->GetPaintManager()->FindControl(L"TextLab")) {
        text->SetText(question);
    }
    box->CenterWindow();
    box->ShowModal();
    // A quit of the program's loop ends the modal loop with the window
    // still there: it must not outlive its object.
    if (win::IsWindow(box->GetHWND())) {
        win::DestroyWindow(box->GetHWND());
    }
    // Only a recorded yes gives kYes. Closing the box by any other way leaves 0, which reads as
    // kNo.
    return box->GetResult() == 1 ? Answer::kYes : Answer::kNo;
}

}  // namespace mirel::uninstall

#include "desk/ui/confirm_box.h"

using namespace DuiLib;

namespace {

constexpr DWORD kConfirmStyle = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU |
                                win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;

}  // namespace

// The kind is kept before the window is made: its class and skin are read
// while it is created.
ConfirmBox::ConfirmBox(HWND owner, const ConfirmBoxKind& kind) : m_Kind(kind) {
    Create(owner, m_Kind.title, kConfirmStyle, 0, 0, 0, 653, 455);
    // The desktop names the box by its skin's title ("删除任务"); the
    // window's own text stays the name the program finds it by.
    ShowCaptionOnDesktop(L"LabelTitle");
    CenterWindow();
}

LPCTSTR ConfirmBox::GetWindowClassName() const {
    return m_Kind.window_class;
}

CDuiString ConfirmBox::GetSkinFile() {
    return m_Kind.skin_file;
}

void ConfirmBox::SetQuestion(const std::wstring& text) {
    if (CControlUI* label = m_PaintManager.FindControl(L"LabelText"))
        label->SetText(text.c_str());
}

void ConfirmBox::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"okbtn") {
            m_bConfirmed = true;
            // Read while the controls exist: they go with the window.
            auto* option = m_Kind.option
                               ? dynamic_cast<COptionUI*>(m_PaintManager.FindControl(m_Kind.option))
                               : nullptr;
            m_bOptionChosen = option && option->IsSelected();
            Close(1);
            return;
        }
        if (name == L"closebtn" || name == L"cancelbtn") {
            Close(1);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

#include "desk/ui/gm_prompts_wnd.h"

#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kPromptStyle = 0x96C80000;  // pop-up, visible, caption, system menu, clipping

}  // namespace

GmPromptsWnd::GmPromptsWnd(HWND parent) : m_hParent(parent) {}

LPCTSTR GmPromptsWnd::GetWindowClassName() const {
    return L"CGmPromptsWnd";
}

CDuiString GmPromptsWnd::GetSkinFile() {
    return L"GmPromptsWnd.xml";
}

void GmPromptsWnd::InitWindow() {
    m_pText = m_PaintManager.FindControl(L"LabelInformation");
    m_pIcon = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl(L"GmPromptsLable"));
}

void GmPromptsWnd::OnClick(TNotifyUI& msg) {
    CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn" || name == L"ButtonOK")
        Close(1);
}

LRESULT GmPromptsWnd::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT GmPromptsWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

void GmPromptsWnd::CreatePrompt() {
    Create(m_hParent, L"提示", kPromptStyle, 0, 0, 0, 343, 168);
    CenterWindow();
}

void GmPromptsWnd::SetPromptText(const char* text) {
    if (!m_pText)
        return;
    std::wstring wide = win::MultiByteToWide(win::CodePage::Ansi, text ? text : "");
    m_pText->SetText(wide.c_str());
}

void GmPromptsWnd::SetPromptIcon(std::wstring image) {
    if (!m_pIcon)
        return;
    m_pIcon->SetPos(RECT{25, 52, 58, 84});
    m_pIcon->SetNormalImage(image.c_str());
}

void ShowPromptInTurn(ModalTurns& turns, win::HWND owner, const wchar_t* text,
                      const wchar_t* picture, const win::RECT* place) {
    ModalTurn turn(turns, std::wstring(L"the prompt \"") + text + L"\"");
    if (!turn.Taken()) {
        return;
    }
    GmPromptsWnd prompt(owner);
    prompt.CreatePrompt();
    turn.SetForward([window = prompt.GetHWND()] { win::SetForegroundWindow(window); });
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    if (picture) {
        prompt.SetPromptIcon(picture);
        if (place && prompt.GetIconControl()) {
            prompt.GetIconControl()->SetPos(*place);
        }
    }
    prompt.ShowModal();
}

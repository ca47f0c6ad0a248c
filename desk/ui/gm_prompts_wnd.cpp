#include "desk/ui/gm_prompts_wnd.h"

#include <algorithm>

#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

constexpr DWORD kPromptStyle = 0x96C80000;  // pop-up, visible, caption, system menu, clipping
// The tallest the box grows to for a long text; past it the label's
// ellipsis ends the text. It fits the smallest screen the program runs on.
constexpr int kMaxPromptHeight = 480;

// The height the label's text takes, wrapped at the label's width.
int WrappedTextHeight(CPaintManagerUI& manager, CLabelUI& label) {
    const RECT pad = label.GetTextPadding();
    RECT need{0, 0, std::max(label.GetFixedWidth() - pad.left - pad.right, 1), 0};
    CRenderEngine::DrawText(nullptr, &manager, need, label.GetText().c_str(), 0, label.GetFont(),
                            DT_CALCRECT | DT_WORDBREAK);
    return need.bottom - need.top + pad.top + pad.bottom;
}

// The floating controls that lie below `label` move down by `extra`.
void MoveDownBelow(const CControlUI& label, int extra) {
    auto* parent = dynamic_cast<CContainerUI*>(label.GetParent());
    const int below = label.GetFixedXY().cy + label.GetFixedHeight();
    for (int i = 0; parent && i < parent->GetCount(); ++i) {
        CControlUI* item = parent->GetItemAt(i);
        if (item != &label && item->IsFloat() && item->GetFixedXY().cy >= below) {
            item->SetFixedXY(item->GetFixedXY().cx, item->GetFixedXY().cy + extra);
        }
    }
}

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

void GmPromptsWnd::CreatePrompt(bool shown) {
    Create(m_hParent, L"提示", shown ? kPromptStyle : kPromptStyle & ~win::WS_VISIBLE, 0, 0, 0, 343,
           168);
    CenterWindow();
}

void GmPromptsWnd::SetPromptText(const char* text) {
    if (!m_pText)
        return;
    std::wstring wide = win::MultiByteToWide(win::CodePage::Ansi, text ? text : "");
    m_pText->SetText(wide.c_str());
    FitToText();
}

// A prompt that says why is read whole: a text longer than the label's lines
// makes the box and its label taller, with the controls below the label
// (the OK button) moved down, up to the box's bound.
void GmPromptsWnd::FitToText() {
    auto* label = dynamic_cast<CLabelUI*>(m_pText);
    if (!label || !label->IsFloat()) {
        return;
    }
    RECT client{};
    win::GetClientRect(m_hWnd, &client);
    const int height = client.bottom - client.top;
    const int extra = std::min(WrappedTextHeight(m_PaintManager, *label) - label->GetFixedHeight(),
                               kMaxPromptHeight - height);
    if (extra <= 0) {
        return;
    }
    MoveDownBelow(*label, extra);
    label->SetFixedHeight(label->GetFixedHeight() + extra);
    ResizeClient(client.right - client.left, height + extra);
    CenterWindow();
}

void GmPromptsWnd::SetPromptIcon(std::wstring image) {
    if (!m_pIcon)
        return;
    m_pIcon->SetPos(RECT{25, 52, 58, 84});
    m_pIcon->SetNormalImage(image.c_str());
}

namespace {

void FillPrompt(GmPromptsWnd& prompt, const wchar_t* text, const wchar_t* picture,
                const win::RECT* place) {
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    if (picture) {
        prompt.SetPromptIcon(picture);
        if (place && prompt.GetIconControl()) {
            prompt.GetIconControl()->SetPos(*place);
        }
    }
}

// A prompt that lives until the user closes it, not a caller's local.
class AsidePrompt : public GmPromptsWnd {
public:
    using GmPromptsWnd::GmPromptsWnd;

    void OnFinalMessage(HWND window) override {
        GmPromptsWnd::OnFinalMessage(window);
        delete this;
    }
};

}  // namespace

void ShowPromptInTurn(ModalTurns& turns, win::HWND owner, const wchar_t* text,
                      const wchar_t* picture, const win::RECT* place) {
    ModalTurn turn(turns, std::wstring(L"the prompt \"") + text + L"\"");
    if (!turn.Taken()) {
        return;
    }
    GmPromptsWnd prompt(owner);
    prompt.CreatePrompt();
    turn.SetForward([window = prompt.GetHWND()] { win::SetForegroundWindow(window); });
    FillPrompt(prompt, text, picture, place);
    prompt.ShowModal();
}

win::HWND ShowPromptAside(win::HWND owner, const wchar_t* text, const wchar_t* picture) {
    auto* prompt = new AsidePrompt(owner);
    prompt->CreatePrompt(false);
    const win::HWND window = prompt->GetHWND();
    if (!window) {
        delete prompt;
        return nullptr;
    }
    FillPrompt(*prompt, text, picture, nullptr);
    win::ShowWindow(window, win::SW_SHOWNOACTIVATE);
    return window;
}

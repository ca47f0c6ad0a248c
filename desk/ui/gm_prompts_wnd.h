#pragma once

#include <string>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

// The modal prompt box: a text, an icon and an OK button. A text longer
// than the skin's label shows grows the box downward to a bound.
// Construct, CreatePrompt, SetPromptText, optionally SetPromptIcon, then
// ShowModal, which returns 1 when "closebtn" or "ButtonOK" closed it.
class GmPromptsWnd : public SkinWindow {
public:
    explicit GmPromptsWnd(DuiLib::HWND parent);

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // The pop-up window, 343 x 168, titled "提示", centred over the owner;
    // hidden when not `shown` (its caller shows it).
    void CreatePrompt(bool shown = true);
    // Text in the ANSI code page (GBK); nothing without "LabelInformation".
    // The box grows to show the whole text, up to a bound.
    void SetPromptText(const char* text);
    // A picture string of the kit, shown by "GmPromptsLable" at 25,52-58,84.
    void SetPromptIcon(std::wstring image);

    DuiLib::CControlUI* GetTextLabel() const { return m_pText; }
    DuiLib::CButtonUI* GetIconControl() const { return m_pIcon; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT OnClose(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                            DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    void FitToText();

    DuiLib::HWND m_hParent;
    DuiLib::CControlUI* m_pText = nullptr;
    DuiLib::CButtonUI* m_pIcon = nullptr;
};

class ModalTurns;

// The prompt of the pages' transfers: modal over `owner`, in the modal turn
// of its text (the same text already on show comes forward instead). A
// `picture` (the skin's image text) replaces the icon; `place` moves it.
void ShowPromptInTurn(ModalTurns& turns, win::HWND owner, const wchar_t* text,
                      const wchar_t* picture = nullptr, const win::RECT* place = nullptr);

// The same prompt for a request no user made: beside `owner` (above it, not
// modal) and shown without taking the focus, so the program's windows stay
// the user's. Returns at once with the box's window, which goes, with its
// object, when the user closes it; null when it could not be made.
win::HWND ShowPromptAside(win::HWND owner, const wchar_t* text, const wchar_t* picture = nullptr);

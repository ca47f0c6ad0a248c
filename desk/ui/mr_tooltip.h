#pragma once

#include <string>

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

// Width in pixels of a tip's text part: over the text's UTF-16 units,
// 0.5 per narrow unit, 1 per unit above U+00FF, 0.4 per lower-case letter,
// plus one, times 14. An empty text gives 14.
unsigned EstimateTipWidth(const std::wstring& text);

// A small balloon placed right-aligned directly above an input field to say
// why the input is refused. The owning window creates it (class "mrTooltip").
class CMrTooltip : public SkinWindow {
public:
    CMrTooltip();
    ~CMrTooltip() override;

    DuiLib::LPCTSTR GetWindowClassName() const override;
    void InitWindow() override;

    // Stores the text and moves the tip above the anchor (coordinates of the
    // tip's parent); does nothing before the window is initialised.
    void SetTip(std::wstring text, DuiLib::RECT anchor);
    // Shows (with activation) or hides the tip; showing lays out its pieces.
    void ShowTip(bool show);

    unsigned GetTipWidth() const { return m_nWidth; }
    const std::wstring& GetTipText() const { return m_sText; }
    bool IsTipShown() const { return m_bShown; }

protected:
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    DuiLib::CControlUI* m_pLeft = nullptr;
    DuiLib::CControlUI* m_pText = nullptr;
    DuiLib::CControlUI* m_pRight = nullptr;
    DuiLib::CControlUI* m_pLayout = nullptr;
    DuiLib::CControlUI* m_pLeftLayout = nullptr;
    DuiLib::CControlUI* m_pSign = nullptr;
    unsigned m_nWidth = 0;
    std::wstring m_sText;
    bool m_bShown = false;
};

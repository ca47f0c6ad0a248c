#pragma once

// The scroll bar: two buttons, a thumb and the page areas; a container's
// own bars scroll their owner, a bar of its own scrolls itself.

#include <optional>
#include <string>

#include "platform/duilib/ui_control.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;

    CContainerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI* pOwner) { m_pOwner = pOwner; }

    void SetVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void SetFocus() override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool bHorizontal = true);
    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int nRange);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int nPos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int nSize);

    // Which section of the settings page a scroll position shows:
    // 0 for 0..120, 1 for 121..290, 2 for 291..400, 3 above or negative.
    static int GetSectionIndex(int nScrollPos);

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    RECT GetThumbRect() const { return m_rcThumb; }
    RECT GetButton1Rect() const { return m_rcButton1; }
    RECT GetButton2Rect() const { return m_rcButton2; }

    static constexpr UINT DEFAULT_TIMERID = 10;
    static constexpr int DEFAULT_SCROLLBAR_SIZE = 12;

protected:
    // Tells the settings window and the retrieval dialog where the user has
    // scrolled to, after a press (repeat = false) or an auto-repeat step.
    void ReportScroll(bool repeat);
    void Step(bool repeat);
    // What DoEvent does with a press, a release, a move and the timer.
    void OnPress(POINT pt);
    void OnRelease();
    void DragThumb(POINT pt);
    void TrackThumbHot(POINT pt);
    void OnRepeatTimer();
    // The numbers ("linesize", "range", "value") and colours of a skin.
    void SetBarNumber(const std::wstring& name, std::optional<int> number);
    void SetBarColor(const std::wstring& name, std::optional<DWORD> color);

    enum Part { kNone, kButton1, kButton2, kThumb, kPageUp, kPageDown };
    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    CContainerUI* m_pOwner = nullptr;
    POINT m_ptLastMouse{0, 0};
    int m_nLastScrollPos = 0;
    int m_nLastScrollOffset = 0;
    int m_nScrollRepeatDelay = 0;
    Part m_pressed = kNone;
    UINT m_uThumbState = 0;
    RECT m_rcThumb{0, 0, 0, 0};
    RECT m_rcButton1{0, 0, 0, 0};
    RECT m_rcButton2{0, 0, 0, 0};
    bool m_bShowButton1 = true;
    bool m_bShowButton2 = true;
    DWORD m_dwThumbColor = 0xFFC2C6CC;
    DWORD m_dwThumbHotColor = 0xFF9EA4AC;
    DWORD m_dwRailColor = 0x00000000;
};

}  // namespace DuiLib

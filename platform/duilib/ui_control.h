#pragma once

// CControlUI: the base of every control: name, text, place in the layout,
// colours, pictures, border, visibility and the event path.

#include <cwchar>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/duilib/ui_manager.h"

namespace DuiLib {

// GetInterface's test: whether the interface asked for is the one named.
inline bool IsInterface(LPCTSTR wanted, LPCTSTR name) {
    return wanted && std::wcscmp(wanted, name) == 0;
}

// Follows one control (CControlUI::AddObserver) on the window's thread:
// the pointer coming over the control or any control inside it, the
// pointer leaving them all, and the control going away. A timer that only
// matters while the pointer is away, or a pointer kept to a control of a
// skin, needs no polling of the pointer and no look-up by name.
class IControlObserver {
public:
    virtual ~IControlObserver() = default;
    virtual void OnPointerEnter(CControlUI* control) { (void)control; }
    virtual void OnPointerLeave(CControlUI* control) { (void)control; }
    // Told once, from the control's destructor: the pointer to it is about
    // to dangle.
    virtual void OnControlGone(CControlUI* control) = 0;
};

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual CDuiString GetName() const;
    virtual void SetName(LPCTSTR pstrName);
    virtual LPCTSTR GetClass() const;
    virtual void* GetInterface(LPCTSTR pstrName);
    virtual UINT GetControlFlags() const;

    virtual bool Activate();
    virtual CPaintManagerUI* GetManager() const;
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const;

    virtual CDuiString GetText() const;
    virtual void SetText(LPCTSTR pstrText);

    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD dwBackColor);
    DWORD GetBkColor2() const { return m_dwBackColor2; }
    void SetBkColor2(DWORD dwBackColor);
    DWORD GetBkColor3() const { return m_dwBackColor3; }
    void SetBkColor3(DWORD dwBackColor);
    LPCTSTR GetBkImage();
    void SetBkImage(LPCTSTR pStrImage);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD dwBorderColor);
    bool IsColorHSL() const { return false; }
    void SetColorHSL(bool) {}
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(SIZE cxyRound);
    bool DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);

    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD dwBorderColor);
    RECT GetBorderSize() const { return m_rcBorderSize; }
    void SetBorderSize(RECT rc);
    void SetBorderSize(int iSize);
    int GetBorderStyle() const { return 0; }

    virtual const RECT& GetPos() const;
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT rcPadding);
    virtual SIZE GetFixedXY() const;
    virtual void SetFixedXY(SIZE szXY);
    void SetFixedXY(int x, int y) { SetFixedXY(SIZE{x, y}); }
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);

    virtual CDuiString GetToolTip() const;
    virtual void SetToolTip(LPCTSTR pstrText);
    virtual void SetToolTipWidth(int nWidth) { m_nTooltipWidth = nWidth; }
    virtual int GetToolTipWidth() const { return m_nTooltipWidth; }

    virtual TCHAR GetShortcut() const { return m_chShortcut; }
    virtual void SetShortcut(TCHAR ch) { m_chShortcut = ch; }

    virtual bool IsContextMenuUsed() const { return m_bMenuUsed; }
    virtual void SetContextMenuUsed(bool bMenuUsed) { m_bMenuUsed = bMenuUsed; }

    virtual const CDuiString& GetUserData() const { return m_sUserData; }
    virtual void SetUserData(LPCTSTR pstrText) { m_sUserData = pstrText; }
    virtual UINT_PTR GetTag() const { return m_pTag; }
    virtual void SetTag(UINT_PTR pTag) { m_pTag = pTag; }

    virtual bool IsVisible() const;
    virtual void SetVisible(bool bVisible = true);
    virtual void SetInternVisible(bool bVisible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool bEnable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool bEnable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool bEnable = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool bFloat = true);

    virtual CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags);

    void Invalidate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void NeedUpdate();
    void NeedParentUpdate();
    DWORD GetAdjustColor(DWORD dwColor) const { return dwColor; }

    virtual void Init();
    virtual void DoInit();

    virtual void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    // Observers are borrowed: one that goes before the control removes
    // itself. Adding one twice adds it once.
    void AddObserver(IControlObserver* observer);
    void RemoveObserver(IControlObserver* observer);
    bool HasObservers() const { return m_pObservers && !m_pObservers->empty(); }
    // Tells the observers that the pointer came or went (the paint manager
    // calls it as the pointer moves).
    void NotifyPointer(bool inside);

    virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
    // "name=\"value\" name2=\"value2\"": each attribute in order, as SetAttribute.
    CControlUI* ApplyAttributeList(LPCTSTR pstrList);

    virtual SIZE EstimateSize(SIZE szAvailable);

    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    virtual void DoPostPaint(HDC hDC, const RECT& rcPaint);

    // The virtual-window name notifications carry (unused by our skins).
    void SetVirtualWnd(LPCTSTR pstrValue) { m_sVirtualWnd = pstrValue; }
    CDuiString GetVirtualWnd() const { return m_sVirtualWnd; }

protected:
    // A mouse event that reaches a control taking no mouse goes on to the
    // control that stands for it (its parent, or an owner given), or without
    // one to the base handling; true when it was passed on.
    bool PassOnMouse(TEventUI& event) { return PassOnMouseTo(m_pParent, event); }
    template <class Target>
    bool PassOnMouseTo(Target* target, TEventUI& event) {
        if (IsMouseEnabled() || event.Type <= UIEVENT__MOUSEBEGIN ||
            event.Type >= UIEVENT__MOUSEEND) {
            return false;
        }
        if (target)
            target->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return true;
    }
    // The mouse entering an enabled control makes its state hot, leaving
    // ends that; true for those two events.
    bool TrackHot(const TEventUI& event, UINT& uState);
    // Answers the window's cursor question with the named system cursor
    // (IDC_HAND, ...); true for that event.
    static bool ShowCursorFor(const TEventUI& event, const wchar_t* cursor);
    // The state with its focused and disabled bits brought up to date.
    UINT WithFocusAndEnabled(UINT uState) const;
    struct StateImage {
        UINT state;
        CDuiString* image;
    };
    // Draws the first picture whose state bit is set in uState, else the
    // normal one. A picture that cannot be drawn is forgotten, so later paints
    // fall through to the next. True when a picture was drawn.
    bool DrawStateImage(HDC hDC, UINT uState, std::initializer_list<StateImage> choices,
                        CDuiString& normal);

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sVirtualWnd;
    CDuiString m_sName;
    bool m_bUpdateNeeded = true;
    bool m_bMenuUsed = false;
    RECT m_rcItem{0, 0, 0, 0};
    RECT m_rcPadding{0, 0, 0, 0};
    SIZE m_cXY{0, 0};
    SIZE m_cxyFixed{0, 0};
    SIZE m_cxyMin{0, 0};
    SIZE m_cxyMax{9999, 9999};
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bSetPos = false;

    CDuiString m_sText;
    CDuiString m_sToolTip;
    TCHAR m_chShortcut = 0;
    CDuiString m_sUserData;
    UINT_PTR m_pTag = 0;

    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    CDuiString m_sBkImage;
    CDuiString m_sForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    RECT m_rcBorderSize{0, 0, 0, 0};
    SIZE m_cxyBorderRound{0, 0};
    RECT m_rcPaint{0, 0, 0, 0};
    int m_nTooltipWidth = 300;

private:
    template <class Tell>
    void ForEachObserver(Tell tell);

    // Made on the first observer: most controls never have one.
    std::unique_ptr<std::vector<IControlObserver*>> m_pObservers;
};

}  // namespace DuiLib

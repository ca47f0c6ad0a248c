#pragma once

// Pop-up menus: a menu skin ("Window" holding a "Menu" of "MenuElement"s)
// shown in a pop-up window at a point. Pressing an element sends "itemclick"
// (to the menu window's notifiers and to the main window's, when given) and
// then closes every open menu; the menu also closes on Esc and when it loses
// the activation. Elements are one level deep: no sub-menus.

#include "platform/duilib/ui_builder.h"
#include "platform/duilib/ui_list.h"
#include "platform/duilib/ui_popup.h"

namespace DuiLib {

enum MenuAlignment {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
};

class CMenuUI : public CListUI {
public:
    CMenuUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    // The widest element (text and paddings) and the elements' heights.
    SIZE EstimateSize(SIZE szAvailable) override;
};

class CMenuWnd;

class CMenuElementUI : public CListContainerElementUI {
public:
    CMenuElementUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;

    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
    SIZE EstimateSize(SIZE szAvailable) override;

    CMenuWnd* GetMenuWnd() const { return m_pWindow; }

protected:
    CMenuWnd* m_pWindow = nullptr;  // a sub-menu; none in this kit
};

class CMenuWnd : public CPopupWnd, public INotifyUI, public IDialogBuilderCallback {
public:
    explicit CMenuWnd(HWND hParent = nullptr);

    // Builds the menu from the skin and opens it at the screen point with
    // the alignment (the point is the menu's corner named by it). The
    // callback may make the elements ("MenuElement") of a program's own
    // class. The object deletes itself when the menu closes.
    void Init(CMenuElementUI* pOwner, STRINGorID xml, LPCTSTR pSkinType, POINT point,
              DWORD dwAlignment = eMenuAlignment_Left | eMenuAlignment_Top,
              CPaintManagerUI* pMainPaintManager = nullptr,
              IDialogBuilderCallback* pCallback = nullptr);

    // The title a window list shows for the menu once Init opens it (its
    // window text stays "DuiMenuWnd"); none by default.
    void SetDesktopTitle(LPCTSTR title) { m_sDesktopTitle = title ? title : L""; }

    // Closes every open menu (the close broadcast of a chosen element).
    static void CloseAll();
    static int OpenCount();

    CPaintManagerUI* GetPaintManager() { return &m_pm; }
    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(LPCTSTR pstrClass) override;

protected:
    LPCTSTR GetWindowClassName() const override { return L"MenuWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    HWND m_hParent;
    CPaintManagerUI* m_pMainManager = nullptr;
    IDialogBuilderCallback* m_pCallback = nullptr;
    CDuiString m_sXml;
    CDuiString m_sDesktopTitle;
    POINT m_ptBase{0, 0};
    DWORD m_dwAlignment = 0;
    bool m_bCreating = false;
};

}  // namespace DuiLib

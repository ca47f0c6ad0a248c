#pragma once

// Lists and combo boxes: a list of selectable rows ("itemclick" when a row is
// pressed, "itemselect" when the selection changes), rows of text or rows
// that hold any controls, and the combo box with its drop-down list.

#include "platform/duilib/ui_controls.h"

namespace DuiLib {

struct TListInfoUI {
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding{4, 0, 4, 0};
    DWORD dwTextColor = 0xFF333333;
    DWORD dwBkColor = 0;
    bool bAlternateBk = false;
    DWORD dwSelectedTextColor = 0xFF000000;
    DWORD dwSelectedBkColor = 0xFFD6E8FA;
    DWORD dwHotTextColor = 0xFF000000;
    DWORD dwHotBkColor = 0xFFEAF3FC;
    DWORD dwDisabledTextColor = 0xFFAAAAAA;
    DWORD dwDisabledBkColor = 0;
    DWORD dwLineColor = 0;
    CDuiString sBkImage;
    CDuiString sSelectedImage;
    CDuiString sHotImage;
    bool bShowHtml = false;
};

class IListOwnerUI {
public:
    virtual ~IListOwnerUI() = default;
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int iIndex, bool bTakeFocus = false) = 0;
    virtual void DoEvent(TEventUI& event) = 0;
};

class IListItemUI {
public:
    virtual ~IListItemUI() = default;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iIndex) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* pOwner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool bSelect = true) = 0;
    virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;
};

// Applies the list-wide "item..." attributes; false for other names. A bad
// value is reported for the control and leaves the entry as it was.
bool SetListInfoAttribute(TListInfoUI& info, LPCTSTR pstrName, LPCTSTR pstrValue,
                          const CControlUI* control = nullptr);

class CListUI;

class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* pOwner);
    void DoEvent(TEventUI& event) override;

private:
    CListUI* m_pOwner;
};

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    SIZE EstimateSize(SIZE szAvailable) override;
};

class CListHeaderItemUI : public CLabelUI {
public:
    CListHeaderItemUI();
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();

    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    CListHeaderUI* GetHeader() const { return m_pHeader; }
    CContainerUI* GetList() const { return m_pList; }
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }

    // The rows are those of the list body.
    int GetCount() const override;
    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    // Rows go to the list body, header parts to the header.
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_iCurSel; }
    // Selects the row (or clears the selection with -1); "itemselect" with
    // the new and old index when it changes.
    bool SelectItem(int iIndex, bool bTakeFocus = false) override;
    void EnsureVisible(int iIndex);
    void Scroll(int dx, int dy);

    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE szPos) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

protected:
    int FindSelectableFrom(int iIndex, bool bForward) const;

    int m_iCurSel = -1;
    CListBodyUI* m_pList;
    CListHeaderUI* m_pHeader;
    TListInfoUI m_ListInfo;
};

// What every row of a list keeps and does, whatever control it is made of:
// its index and owner, the selection, the hot look, activation (double
// click, Enter) and the row's mouse ("itemclick" and selection on a press).
template <class Base>
class CListItemBase : public Base, public IListItemUI {
public:
    void* GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override { return UIFLAG_WANTRETURN; }

    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int iIndex) override { m_iIndex = iIndex; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* pOwner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool bSelect = true) override;
    void SetVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    bool Activate() override;

    void DoEvent(TEventUI& event) override;
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
};
extern template class CListItemBase<CControlUI>;
extern template class CListItemBase<CContainerUI>;

class CListElementUI : public CListItemBase<CControlUI> {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
};

class CListLabelElementUI : public CListElementUI {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
};

class CListContainerElementUI : public CListItemBase<CContainerUI> {
public:
    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
};

// Shared by the list and the combo box, whose rows are IListItemUI.
IListItemUI* AsListItem(CControlUI* control);
// Gives each row its index in rows.
void IndexListRows(const IContainerUI& rows);
// Moves the selection (cur) to the row at index: the old row loses it, the
// new one, a visible and enabled row, takes it. The row now selected, or
// null (cur is then -1).
CControlUI* MoveListSelection(const IContainerUI& rows, int& cur, int index);
// Where the selection goes when a row is inserted or removed at index.
int SelectionAfterInsert(int cur, int index);
int SelectionAfterRemove(int cur, int index);

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;

    LPCTSTR GetClass() const override;
    void* GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;

    void DoInit() override;
    // The selected entry's text (empty without a selection).
    CDuiString GetText() const override;
    void SetEnabled(bool bEnable = true) override;

    CDuiString GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }
    void SetDropBoxAttributeList(LPCTSTR pstrList) { m_sDropBoxAttributes = pstrList; }
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE szDropBox) { m_szDropBox = szDropBox; }

    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int iIndex, bool bTakeFocus = false) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }

    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    // Opens the drop-down list ("dropdown" first); true when it opened.
    bool Activate() override;
    bool IsDropped() const { return m_pWindow != nullptr; }
    // The drop-down window while it is open, else null.
    HWND GetDropWindow() const;
    void CloseDropDown();

    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    LPCTSTR GetNormalImage() { return m_sNormalImage.c_str(); }
    void SetNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetHotImage() { return m_sHotImage.c_str(); }
    void SetHotImage(LPCTSTR pStrImage);
    LPCTSTR GetPushedImage() { return m_sPushedImage.c_str(); }
    void SetPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetFocusedImage() { return m_sFocusedImage.c_str(); }
    void SetFocusedImage(LPCTSTR pStrImage);
    LPCTSTR GetDisabledImage() { return m_sDisabledImage.c_str(); }
    void SetDisabledImage(LPCTSTR pStrImage);

    SIZE EstimateSize(SIZE szAvailable) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    // Under the mouse the combo is one control; its entries live in the
    // drop-down list.
    CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override;

private:
    friend class CComboWnd;

    CComboWnd* m_pWindow = nullptr;
    int m_iCurSel = -1;
    RECT m_rcTextPadding{6, 0, 24, 0};
    CDuiString m_sDropBoxAttributes;
    SIZE m_szDropBox{0, 150};
    UINT m_uButtonState = 0;
    CDuiString m_sNormalImage;
    CDuiString m_sHotImage;
    CDuiString m_sPushedImage;
    CDuiString m_sFocusedImage;
    CDuiString m_sDisabledImage;
    TListInfoUI m_ListInfo;
};

}  // namespace DuiLib

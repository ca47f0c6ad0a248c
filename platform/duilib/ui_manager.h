#pragma once

// The paint manager: one per skinned window. It owns the control tree, lays
// it out and paints it on WM_PAINT, turns window messages into control events,
// keeps focus, hover, capture, control timers, option groups, fonts, default
// attributes and pictures, and sends notifications to the window.

#include <pango/pango.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/duilib/ui_base.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

enum EVENTTYPE_UI {
    UIEVENT__FIRST = 1,
    UIEVENT__KEYBEGIN,
    UIEVENT_KEYDOWN,
    UIEVENT_KEYUP,
    UIEVENT_CHAR,
    UIEVENT_SYSKEY,
    UIEVENT__KEYEND,
    UIEVENT__MOUSEBEGIN,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_DBLCLICK,
    UIEVENT_CONTEXTMENU,
    UIEVENT_SCROLLWHEEL,
    UIEVENT__MOUSEEND,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETFOCUS,
    UIEVENT_WINDOWSIZE,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
    UIEVENT_NOTIFY,
    UIEVENT_COMMAND,
    UIEVENT__LAST,
};
static_assert(UIEVENT_TIMER == 24, "the timer event keeps its number");

// Find flags of CControlUI::FindControl.
constexpr UINT UIFIND_ALL = 0x00000000;
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_UPDATETEST = 0x00000008;
constexpr UINT UIFIND_TOP_FIRST = 0x00000010;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// Control flags.
constexpr UINT UIFLAG_TABSTOP = 0x00000001;
constexpr UINT UIFLAG_SETCURSOR = 0x00000002;
constexpr UINT UIFLAG_WANTRETURN = 0x00000004;

// Control states.
constexpr UINT UISTATE_FOCUSED = 0x00000001;
constexpr UINT UISTATE_SELECTED = 0x00000002;
constexpr UINT UISTATE_DISABLED = 0x00000004;
constexpr UINT UISTATE_HOT = 0x00000008;
constexpr UINT UISTATE_PUSHED = 0x00000010;
constexpr UINT UISTATE_READONLY = 0x00000020;
constexpr UINT UISTATE_CAPTURED = 0x00000040;

// Text styles (the values of the Windows DT_ flags).
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;

// Notification types.
#define DUI_MSGTYPE_CLICK L"click"
#define DUI_MSGTYPE_SELECTCHANGED L"selectchanged"
#define DUI_MSGTYPE_WINDOWINIT L"windowinit"
#define DUI_MSGTYPE_ITEMCLICK L"itemclick"
#define DUI_MSGTYPE_ITEMSELECT L"itemselect"
#define DUI_MSGTYPE_ITEMACTIVATE L"itemactivate"
#define DUI_MSGTYPE_SIZECHANGED L"sizechanged"
#define DUI_MSGTYPE_TEXTCHANGED L"textchanged"
#define DUI_MSGTYPE_RETURN L"return"
#define DUI_MSGTYPE_SETFOCUS L"setfocus"
#define DUI_MSGTYPE_KILLFOCUS L"killfocus"
#define DUI_MSGTYPE_SCROLL L"scroll"
#define DUI_MSGTYPE_VALUECHANGED L"valuechanged"
#define DUI_MSGTYPE_DROPDOWN L"dropdown"
#define DUI_MSGTYPE_LINK L"link"
#define DUI_MSGTYPE_MENU L"menu"
#define DUI_MSGTYPE_TIMER L"timer"
#define DUI_MSGTYPE_TABSELECT L"tabselect"

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;
    wchar_t chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct TNotifyUI {
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

class ITranslateAccelerator {
public:
    virtual ~ITranslateAccelerator() = default;
};

struct PangoFontDescriptionDeleter {
    void operator()(PangoFontDescription* desc) const { pango_font_description_free(desc); }
};

struct TFontInfo {
    CDuiString sFontName;
    int iSize = 12;  // pixels
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    std::unique_ptr<PangoFontDescription, PangoFontDescriptionDeleter> desc;
    int tmHeight = 0;  // line height in pixels
};

// A picture as the manager keeps it; it owns its surface.
struct TImageInfo {
    TImageInfo() = default;
    TImageInfo(const TImageInfo&) = delete;
    TImageInfo& operator=(const TImageInfo&) = delete;
    ~TImageInfo();

    HBITMAP hBitmap = nullptr;
    int nX = 0;
    int nY = 0;
    bool alphaChannel = true;
    CDuiString sResType;
    DWORD dwMask = 0;
};

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

// An event the kit sends to a control of its own accord (not as the mouse
// or keyboard made it): its type, sender and time.
TEventUI MakeEvent(int type, CControlUI* sender);

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd);
    void NeedUpdate();
    void Invalidate(RECT& rcItem);
    void Invalidate();

    HDC GetPaintDC() const { return nullptr; }
    HWND GetPaintWindow() const { return m_hWndPaint; }
    HWND GetTooltipWindow() const { return nullptr; }
    POINT GetMousePos() const { return m_ptLastMousePos; }
    SIZE GetClientSize() const;
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    RECT& GetSizeBox() { return m_rcSizeBox; }
    void SetSizeBox(RECT& rcSizeBox) { m_rcSizeBox = rcSizeBox; }
    RECT& GetCaptionRect() { return m_rcCaption; }
    void SetCaptionRect(RECT& rcCaption) { m_rcCaption = rcCaption; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy);
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return m_szMaxWindow; }
    void SetMaxInfo(int cx, int cy);
    int GetTransparent() const { return m_nOpacity; }
    void SetTransparent(int nOpacity);
    void SetBackgroundTransparent(bool bTrans) { m_bAlphaBackground = bTrans; }
    bool IsShowUpdateRect() const { return false; }
    void SetShowUpdateRect(bool) {}

    // Process-wide: the program module and the folder skins are read from.
    static HINSTANCE GetInstance();
    static CDuiString GetInstancePath();  // the program's folder, ending with "/"
    static CDuiString GetCurrentPath();
    static void SetInstance(HINSTANCE hInst);
    static void SetCurrentPath(LPCTSTR pStrPath);
    static void SetResourcePath(LPCTSTR pStrPath);
    static const CDuiString& GetResourcePath();
    static void SetResourceZip(LPCTSTR, bool = false) {}
    static bool IsCachedResourceZip() { return false; }
    // Resource numbers of a program (a menu's XML, its pictures) as files
    // relative to the resource folder.
    static void SetResourceFile(UINT id, LPCTSTR pStrFile);
    static CDuiString GetResourceFile(UINT id);
    // The file the kit reads for a skin name: the resource folder joined
    // with the name ("\" and "/" both separate), matched without regard to
    // case when the exact name does not exist. Empty when no file matches.
    static CDuiString FindResourceFile(LPCTSTR name);
    static void MessageLoop();
    static bool TranslateMessage(const void* pMsg) {
        (void)pMsg;
        return false;
    }
    static void Term();

    // Colours.
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    void SetDefaultDisabledColor(DWORD dwColor) { m_dwDefaultDisabledColor = dwColor; }
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    void SetDefaultFontColor(DWORD dwColor) { m_dwDefaultFontColor = dwColor; }
    DWORD GetDefaultLinkFontColor() const { return m_dwDefaultLinkFontColor; }
    void SetDefaultLinkFontColor(DWORD dwColor) { m_dwDefaultLinkFontColor = dwColor; }
    DWORD GetDefaultLinkHoverFontColor() const { return m_dwDefaultLinkHoverFontColor; }
    void SetDefaultLinkHoverFontColor(DWORD dwColor) { m_dwDefaultLinkHoverFontColor = dwColor; }
    DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
    void SetDefaultSelectedBkColor(DWORD dwColor) { m_dwDefaultSelectedBkColor = dwColor; }

    // Fonts: index -1 (or unknown) is the default font.
    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    int GetCustomFontCount() const { return static_cast<int>(m_aCustomFonts.size()); }
    TFontInfo* AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                       bool bItalic);
    TFontInfo* AddFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    TFontInfo* GetFontInfo(int id);
    TFontInfo* GetDefaultFontInfo();
    void RemoveAllFonts();

    // Pictures, read once per name.
    const TImageInfo* GetImage(LPCTSTR bitmap);
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    bool RemoveImage(LPCTSTR bitmap);
    void RemoveAllImages();

    // Default attribute lists by control class ("Button", "Menu", ...).
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;
    bool RemoveDefaultAttributeList(LPCTSTR pStrControlName);
    void RemoveAllDefaultAttributeList();
    // Window-level attributes of a skin ("size", "caption", ...).
    void SetWindowAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);

    bool AttachDialog(CControlUI* pControl);
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
    void ReapObjects(CControlUI* pControl);

    bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
    CStdPtrArray* GetOptionGroup(LPCTSTR pStrGroupName);
    void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
    void RemoveAllOptionGroups();

    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* pControl);
    void SetFocusNeeded(CControlUI* pControl);
    bool SetNextTabControl(bool bForward = true);

    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();

    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return m_bMouseCapture; }

    bool AddNotifier(INotifyUI* pControl);
    bool RemoveNotifier(INotifyUI* pControl);
    void SendNotify(TNotifyUI& Msg, bool bAsync = false);
    void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);

    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);

    int GetPostPaintCount() const { return 0; }
    bool AddDelayedCleanup(CControlUI* pControl);

    CControlUI* GetRoot() const { return m_pRoot.get(); }
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(LPCTSTR pstrName) const;
    CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;
    CControlUI* FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex = 0);

    // Pre-translation: the message filters see the window's messages and
    // those of native children before the controls do.
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // The manager of a window (null when it has none).
    static CPaintManagerUI* FromWindow(HWND hWnd);
    // Runs the pre-filters of the window's manager for an input message, as
    // a message loop would before dispatching it; true when one took it.
    static bool RunPreFilters(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Called by a control that goes away: forgets it as focus, hover, capture
    // and timer owner, and in name look-ups.
    void ForgetControl(CControlUI* pControl);
    void RenameControl(CControlUI* pControl, LPCTSTR oldName, LPCTSTR newName);

private:
    static CControlUI* FindControlFromPoint(CControlUI* pThis, void* pData);
    static CControlUI* FindControlFromTab(CControlUI* pThis, void* pData);
    static CControlUI* __FindControlFromName(CControlUI* pThis, void* pData);
    static CControlUI* __FindControlFromClass(CControlUI* pThis, void* pData);

    void Paint();
    void FlushAsyncNotify();
    void UpdateHover(POINT pt);
    void UpdateToolTip(CControlUI* hover);
    // The observed controls that hold the pointer become those on the way
    // from `hover` (null: none) up to the root; each one that joins or
    // leaves tells its observers.
    void UpdatePointerInside(CControlUI* hover);

    // The window's messages as events to the controls, one handler per kind
    // (ui_manager_input.cpp); true when the message is used up.
    using InputHandler = bool (CPaintManagerUI::*)(UINT, WPARAM, LPARAM, LRESULT&);
    bool OnAsyncNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnEraseBackground(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnMouseLeave(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnContextMenu(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnKeyUp(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool OnSetCursor(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Posted to the window: delayed clean-ups and asynchronous notifications.
    static constexpr UINT kAsyncNotifyMessage = win::WM_APP + 0x101;

    HWND m_hWndPaint = nullptr;
    std::unique_ptr<CControlUI> m_pRoot;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;
    // Observed controls under the pointer, and those still to be told that
    // it left them (UpdatePointerInside).
    std::vector<CControlUI*> m_aPointerInside;
    std::vector<CControlUI*> m_aPointerLeaving;
    POINT m_ptLastMousePos{-1, -1};
    SIZE m_szMinWindow{0, 0};
    SIZE m_szMaxWindow{0, 0};
    SIZE m_szInitWindowSize{0, 0};
    RECT m_rcSizeBox{0, 0, 0, 0};
    SIZE m_szRoundCorner{0, 0};
    RECT m_rcCaption{0, 0, 0, 0};
    int m_nOpacity = 255;
    bool m_bAlphaBackground = false;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bFirstLayout = true;
    bool m_bInPaint = false;
    SIZE m_szLastClient{0, 0};

    std::vector<INotifyUI*> m_aNotifiers;
    std::vector<IMessageFilterUI*> m_aPreMessageFilters;
    std::vector<IMessageFilterUI*> m_aMessageFilters;
    std::deque<TNotifyUI> m_aAsyncNotify;
    std::vector<std::unique_ptr<CControlUI>> m_aDelayedCleanup;
    std::map<std::wstring, std::unique_ptr<CStdPtrArray>> m_mOptionGroups;

    struct TimerInfo {
        CControlUI* pSender;
        UINT nLocalID;
        UINT_PTR uWinTimer;
    };
    std::vector<TimerInfo> m_aTimers;
    UINT_PTR m_uTimerID = 0x1000;

    std::map<int, std::unique_ptr<TFontInfo>> m_aCustomFonts;
    std::unique_ptr<TFontInfo> m_DefaultFontInfo;
    std::map<std::wstring, std::unique_ptr<TImageInfo>> m_mImageHash;
    std::map<std::wstring, std::wstring> m_DefaultAttrHash;

    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;

    CDuiString m_sCurrentToolTip;
};

}  // namespace DuiLib

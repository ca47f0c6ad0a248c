#pragma once

// WindowImplBase: a skinned window that builds its skin on WM_CREATE, hosts
// the paint manager, answers the caption / size box hit test and routes
// notifications through a message map.

#include "platform/duilib/ui_builder.h"
#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_report.h"

namespace DuiLib {

class CNotifyPump;
using DUI_PMSG = void (*)(CNotifyPump*, TNotifyUI&);

// Calls a handler of the class that owns the map (the pump is that object).
template <class T, auto Handler>
void DuiNotifyThunk(CNotifyPump* pump, TNotifyUI& msg) {
    (static_cast<T*>(pump)->*Handler)(msg);
}

struct DUI_MSGMAP_ENTRY {
    LPCTSTR sMsgType;
    LPCTSTR sCtrlName;
    DUI_PMSG pfn;
};

struct DUI_MSGMAP {
    const DUI_MSGMAP* (*pfnGetBaseMap)();
    const DUI_MSGMAP_ENTRY* lpEntries;
};

// Routes a notification to the first matching entry of the class's message
// map: entries naming the sender's control come before those for any
// control, and a class's own map before its base's.
class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;
    bool NotifyPump(TNotifyUI& msg);

protected:
    virtual const DUI_MSGMAP* GetMessageMap() const;
    static const DUI_MSGMAP* _GetThisMessageMap();
};

// In the class:        DUI_DECLARE_MESSAGE_MAP()
// In one source file:  DUI_BEGIN_MESSAGE_MAP(MainFrame, WindowImplBase)
//                          DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
//                          DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_CLICK, L"okbtn", OnOk)
//                      DUI_END_MESSAGE_MAP()
#define DUI_DECLARE_MESSAGE_MAP()                                \
protected:                                                       \
    static const DuiLib::DUI_MSGMAP_ENTRY* _GetMessageEntries(); \
    static const DuiLib::DUI_MSGMAP* _GetThisMessageMap();       \
    const DuiLib::DUI_MSGMAP* GetMessageMap() const override;

#define DUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                              \
    const DuiLib::DUI_MSGMAP* theClass::GetMessageMap() const {                 \
        return theClass::_GetThisMessageMap();                                  \
    }                                                                           \
    const DuiLib::DUI_MSGMAP* theClass::_GetThisMessageMap() {                  \
        static const DuiLib::DUI_MSGMAP map = {&baseClass::_GetThisMessageMap,  \
                                               theClass::_GetMessageEntries()}; \
        return &map;                                                            \
    }                                                                           \
    const DuiLib::DUI_MSGMAP_ENTRY* theClass::_GetMessageEntries() {            \
        using DuiMapClass = theClass;                                           \
        static const DuiLib::DUI_MSGMAP_ENTRY entries[] = {
#define DUI_ON_MSGTYPE(msgtype, memberFxn) \
    {msgtype, L"", &DuiLib::DuiNotifyThunk<DuiMapClass, &DuiMapClass::memberFxn>},
#define DUI_ON_MSGTYPE_CTRNAME(msgtype, ctrname, memberFxn) \
    {msgtype, ctrname, &DuiLib::DuiNotifyThunk<DuiMapClass, &DuiMapClass::memberFxn>},
#define DUI_ON_CLICK_CTRNAME(ctrname, memberFxn) \
    DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_CLICK, ctrname, memberFxn)
#define DUI_ON_SELECTCHANGED_CTRNAME(ctrname, memberFxn) \
    DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_SELECTCHANGED, ctrname, memberFxn)
#define DUI_ON_KILLFOCUS_CTRNAME(ctrname, memberFxn) \
    DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_KILLFOCUS, ctrname, memberFxn)
#define DUI_ON_TEXTCHANGED_CTRNAME(ctrname, memberFxn) \
    DUI_ON_MSGTYPE_CTRNAME(DUI_MSGTYPE_TEXTCHANGED, ctrname, memberFxn)
#define DUI_END_MESSAGE_MAP()     \
    { nullptr, nullptr, nullptr } \
    }                             \
    ;                             \
    return entries;               \
    }

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    virtual void InitWindow() {}
    void OnFinalMessage(HWND hWnd) override;
    void Notify(TNotifyUI& msg) override;

    virtual void OnClick(TNotifyUI& msg);
    CPaintManagerUI* GetPaintManager() { return &m_PaintManager; }

    // The desktop (its task bar, window list and switcher) names the window
    // by the text of the skin's control `caption`, or of its first item when
    // it is a container; the window's own text stays the name the program
    // finds it by. Nothing without the control.
    void ShowCaptionOnDesktop(LPCTSTR caption);

    DUI_DECLARE_MESSAGE_MAP()

protected:
    virtual CDuiString GetSkinFolder() = 0;
    virtual CDuiString GetSkinFile() = 0;
    LPCTSTR GetWindowClassName() const override = 0;
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

    virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
    virtual LPCTSTR GetResourceID() const { return L""; }
    virtual CDuiString GetZIPFileName() const { return L""; }
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        (void)pstrClass;
        return nullptr;
    }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    UINT GetClassStyle() const override { return win::CS_DBLCLKS; }

    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LONG GetStyle();

    // Swaps "maxbtn" and "restorebtn" to match the maximised state.
    void SyncMaxRestoreButtons();

    CPaintManagerUI m_PaintManager;
};

}  // namespace DuiLib

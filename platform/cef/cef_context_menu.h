#pragma once

// The context menu a page is about to show.

#include "platform/cef/cef_browser.h"

class CefContextMenuParams : public CefBase {
public:
    virtual int GetXCoord() = 0;
    virtual int GetYCoord() = 0;
    // A combination of cef_context_menu_type_flags_t.
    virtual int GetTypeFlags() = 0;
    virtual CefString GetLinkUrl() = 0;
    virtual CefString GetSourceUrl() = 0;
    virtual CefString GetPageUrl() = 0;
    virtual CefString GetSelectionText() = 0;
    virtual bool IsEditable() = 0;
};

class CefMenuModel : public CefBase {
public:
    // Removes every item: no menu is shown.
    virtual bool Clear() = 0;
    virtual int GetCount() = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual int GetCommandIdAt(int index) = 0;
    virtual CefString GetLabelAt(int index) = 0;
};

class CefContextMenuHandler : public CefBase {
public:
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> /*browser*/,
                                     CefRefPtr<CefFrame> /*frame*/,
                                     CefRefPtr<CefContextMenuParams> /*params*/,
                                     CefRefPtr<CefMenuModel> /*model*/) {}
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefContextMenuParams> /*params*/,
                                      int /*command_id*/, cef_event_flags_t /*event_flags*/) {
        return false;
    }
    virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser> /*browser*/,
                                        CefRefPtr<CefFrame> /*frame*/) {}
};

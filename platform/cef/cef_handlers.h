#pragma once

// The client handlers of a browser, called on the UI thread unless noted.

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_request.h"

class CefLifeSpanHandler : public CefBase {
public:
    // A page asks for a new window. Return true to refuse it; otherwise the
    // window information, client and settings (filled from the opener) may
    // be changed, and the pop-up browser is created with them.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                               const CefString& /*target_url*/,
                               const CefString& /*target_frame_name*/,
                               const CefPopupFeatures& /*popupFeatures*/,
                               CefWindowInfo& /*windowInfo*/, CefRefPtr<CefClient>& /*client*/,
                               CefBrowserSettings& /*settings*/, bool* /*no_javascript_access*/) {
        return false;
    }
    virtual void OnAfterCreated(CefRefPtr<CefBrowser> /*browser*/) {}
    virtual bool RunModal(CefRefPtr<CefBrowser> /*browser*/) { return false; }
    // Return true to keep the browser open for now.
    virtual bool DoClose(CefRefPtr<CefBrowser> /*browser*/) { return false; }
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> /*browser*/) {}
};

class CefLoadHandler : public CefBase {
public:
    typedef cef_errorcode_t ErrorCode;

    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> /*browser*/, bool /*isLoading*/,
                                      bool /*canGoBack*/, bool /*canGoForward*/) {}
    // A frame's new document has started to arrive.
    virtual void OnLoadStart(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) {}
    // A frame has finished loading (not called for a load that failed).
    virtual void OnLoadEnd(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                           int /*httpStatusCode*/) {}
    virtual void OnLoadError(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                             ErrorCode /*errorCode*/, const CefString& /*errorText*/,
                             const CefString& /*failedUrl*/) {}
};

class CefWebPluginInfo : public CefBase {
public:
    virtual CefString GetName() = 0;
    virtual CefString GetPath() = 0;
    virtual CefString GetVersion() = 0;
    virtual CefString GetDescription() = 0;
};

class CefRequestHandler : public CefBase {
public:
    // A frame is about to navigate; return true to cancel.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                CefRefPtr<CefRequest> /*request*/, bool /*is_redirect*/) {
        return false;
    }
    // Called on the IO thread before a navigation request is sent (the
    // engine offers no hook for the sub-resources of a page); return true to
    // cancel it.
    virtual bool OnBeforeResourceLoad(CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefRequest> /*request*/) {
        return false;
    }
    virtual void OnResourceRedirect(CefRefPtr<CefBrowser> /*browser*/,
                                    CefRefPtr<CefFrame> /*frame*/, const CefString& /*old_url*/,
                                    CefString& /*new_url*/) {}
    // An address of a scheme the browser cannot load; set allow_os_execution
    // to hand it to the desktop's default program for that scheme.
    virtual void OnProtocolExecution(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*url*/,
                                     bool& /*allow_os_execution*/) {}
    // The engine loads no plug-ins, so this is never called.
    virtual bool OnBeforePluginLoad(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*url*/,
                                    const CefString& /*policy_url*/,
                                    CefRefPtr<CefWebPluginInfo> /*info*/) {
        return false;
    }
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> /*browser*/,
                                           cef_termination_status_t /*status*/) {}
};

class CefDisplayHandler : public CefBase {
public:
    virtual void OnAddressChange(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                 const CefString& /*url*/) {}
    virtual void OnTitleChange(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*title*/) {}
    virtual bool OnTooltip(CefRefPtr<CefBrowser> /*browser*/, CefString& /*text*/) { return false; }
    virtual void OnStatusMessage(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*value*/) {}
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*message*/,
                                  const CefString& /*source*/, int /*line*/) {
        return false;
    }
};

// Kept for the client's getter; the program uses none of these handlers.
class CefDialogHandler : public CefBase {};
class CefFocusHandler : public CefBase {};
class CefGeolocationHandler : public CefBase {};
class CefJSDialogHandler : public CefBase {};
class CefKeyboardHandler : public CefBase {};

class CefDragData : public CefBase {
public:
    virtual bool IsLink() = 0;
    virtual bool IsFragment() = 0;
    virtual bool IsFile() = 0;
    virtual CefString GetLinkURL() = 0;
    virtual CefString GetFragmentText() = 0;
    virtual CefString GetFileName() = 0;
};

class CefDragHandler : public CefBase {
public:
    // Something is dragged over the view; return true to refuse the drop.
    virtual bool OnDragEnter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefDragData> /*dragData*/,
                             cef_drag_operations_mask_t /*mask*/) {
        return false;
    }
};

// Browsers here always draw into their own window, so a render handler is
// never asked; it is kept for clients that implement one.
class CefRenderHandler : public CefBase {
public:
    enum PaintElementType { PET_VIEW = 0, PET_POPUP };
    typedef std::vector<CefRect> RectList;

    virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> /*browser*/, CefRect& /*rect*/) {
        return false;
    }
    virtual bool GetViewRect(CefRefPtr<CefBrowser> /*browser*/, CefRect& /*rect*/) { return false; }
    virtual bool GetScreenPoint(CefRefPtr<CefBrowser> /*browser*/, int /*viewX*/, int /*viewY*/,
                                int& /*screenX*/, int& /*screenY*/) {
        return false;
    }
    virtual void OnPopupShow(CefRefPtr<CefBrowser> /*browser*/, bool /*show*/) {}
    virtual void OnPopupSize(CefRefPtr<CefBrowser> /*browser*/, const CefRect& /*rect*/) {}
    virtual void OnPaint(CefRefPtr<CefBrowser> /*browser*/, PaintElementType /*type*/,
                         const RectList& /*dirtyRects*/, const void* /*buffer*/, int /*width*/,
                         int /*height*/) {}
};

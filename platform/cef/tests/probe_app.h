#pragma once

// The application object of the layer's own render-side tests. In the web
// processes it installs the script object `probe` (extension "probe") and
// answers the test's messages; every render-side event is reported to the
// browser process as a message.

#include "platform/cef/cef_app.h"

class ProbeApp : public CefApp, public CefRenderProcessHandler {
public:
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    void OnWebKitInitialized() override;
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

private:
    IMPLEMENT_REFCOUNTING(ProbeApp);
};

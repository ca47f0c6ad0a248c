#pragma once

// The application object of every MirelDesk process: the program (browser
// process) and each web process, where it installs the "v8/app" extension
// and hands render-side events to its render delegates.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desk/browser/page_origin.h"
#include "platform/cef/cef_app.h"

class ClientApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
public:
    // A render delegate: the render-process events, each with the
    // application object first. Every operation does nothing by default.
    class RenderDelegate : public CefBase {
    public:
        virtual void OnRenderThreadCreated(CefRefPtr<ClientApp> /*app*/,
                                           CefRefPtr<CefListValue> /*extra_info*/) {}
        virtual void OnWebKitInitialized(CefRefPtr<ClientApp> /*app*/) {}
        virtual void OnBrowserCreated(CefRefPtr<ClientApp> /*app*/,
                                      CefRefPtr<CefBrowser> /*browser*/) {}
        virtual void OnBrowserDestroyed(CefRefPtr<ClientApp> /*app*/,
                                        CefRefPtr<CefBrowser> /*browser*/) {}
        virtual CefRefPtr<CefLoadHandler> GetLoadHandler(CefRefPtr<ClientApp> /*app*/) {
            return nullptr;
        }
        virtual bool OnBeforeNavigation(CefRefPtr<ClientApp> /*app*/,
                                        CefRefPtr<CefBrowser> /*browser*/,
                                        CefRefPtr<CefFrame> /*frame*/,
                                        CefRefPtr<CefRequest> /*request*/,
                                        cef_navigation_type_t /*navigation_type*/,
                                        bool /*is_redirect*/) {
            return false;
        }
        virtual void OnContextCreated(CefRefPtr<ClientApp> /*app*/,
                                      CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefV8Context> /*context*/) {}
        virtual void OnContextReleased(CefRefPtr<ClientApp> /*app*/,
                                       CefRefPtr<CefBrowser> /*browser*/,
                                       CefRefPtr<CefFrame> /*frame*/,
                                       CefRefPtr<CefV8Context> /*context*/) {}
        virtual void OnUncaughtException(CefRefPtr<ClientApp> /*app*/,
                                         CefRefPtr<CefBrowser> /*browser*/,
                                         CefRefPtr<CefFrame> /*frame*/,
                                         CefRefPtr<CefV8Context> /*context*/,
                                         CefRefPtr<CefV8Exception> /*exception*/,
                                         CefRefPtr<CefV8StackTrace> /*stackTrace*/) {}
        virtual void OnFocusedNodeChanged(CefRefPtr<ClientApp> /*app*/,
                                          CefRefPtr<CefBrowser> /*browser*/,
                                          CefRefPtr<CefFrame> /*frame*/,
                                          CefRefPtr<CefDOMNode> /*node*/) {}
        virtual bool OnProcessMessageReceived(CefRefPtr<ClientApp> /*app*/,
                                              CefRefPtr<CefBrowser> /*browser*/,
                                              CefProcessId /*source_process*/,
                                              CefRefPtr<CefProcessMessage> /*message*/) {
            return false;
        }
    };

    typedef std::set<CefRefPtr<RenderDelegate>> RenderDelegateSet;

    ClientApp();

    // Page callbacks of app.setMessageCallback, by message name and browser.
    void SetMessageCallback(const std::string& message_name, int browser_id,
                            CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function);
    bool RemoveMessageCallback(const std::string& message_name, int browser_id);

    // Which pages of this web process may use the bridge: the service root
    // the program named at the process's start.
    const BridgeOrigin& Origin() const { return bridge_origin_; }

private:
    static void CreateRenderDelegates(RenderDelegateSet& delegates);
    static void CreateDomRenderDelegate(RenderDelegateSet& delegates);
    static void CreateRenderDelegateJs(RenderDelegateSet& delegates);

    // CefApp
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    // CefBrowserProcessHandler
    void OnContextInitialized() override;
    void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

    // CefRenderProcessHandler
    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
    void OnWebKitInitialized() override;
    void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
    CefRefPtr<CefLoadHandler> GetLoadHandler() override;
    bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefRequest> request, cef_navigation_type_t navigation_type,
                            bool is_redirect) override;
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                             CefRefPtr<CefV8StackTrace> stackTrace) override;
    void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefDOMNode> node) override;
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    bool CallMessageCallback(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);

    typedef std::map<std::pair<std::string, int>,
                     std::pair<CefRefPtr<CefV8Context>, CefRefPtr<CefV8Value>>>
        CallbackMap;
    CallbackMap callback_map_;
    BridgeOrigin bridge_origin_;
    RenderDelegateSet render_delegates_;
    std::vector<CefString> cookieable_schemes_;

    IMPLEMENT_REFCOUNTING(ClientApp);
};

// The script text of the "v8/app" extension.
extern const char kAppExtensionCode[];

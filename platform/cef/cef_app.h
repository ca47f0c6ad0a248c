#pragma once

// The application object and the runtime's entry points.
//
// Process roles: the engine starts its web processes itself and loads the
// program's render-side module into each (cef_render_entry.h), where the
// module creates the application object again and hands it to
// CefExecuteProcess. In the program's own process CefExecuteProcess always
// answers -1: it is the browser process.

#include "platform/cef/cef_command_line.h"
#include "platform/cef/cef_dom.h"
#include "platform/cef/cef_handlers.h"
#include "platform/cef/cef_v8.h"

class CefBrowserProcessHandler : public CefBase {
public:
    // The runtime is ready (UI thread, during CefInitialize).
    virtual void OnContextInitialized() {}
    virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> /*command_line*/) {}
    // A web process is starting; what goes into extra_info reaches that
    // process's OnRenderThreadCreated.
    virtual void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> /*extra_info*/) {}
};

// Render side: called on the main thread of each web process.
class CefRenderProcessHandler : public CefBase {
public:
    virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> /*extra_info*/) {}
    // Register extensions here; no page has run script yet.
    virtual void OnWebKitInitialized() {}
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> /*browser*/) {}
    virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> /*browser*/) {}
    // Kept for the delegates' getter; the layer asks no render-side load handler.
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    // Kept for the delegates; the engine offers no render-side navigation hook.
    virtual bool OnBeforeNavigation(CefRefPtr<CefBrowser> /*browser*/,
                                    CefRefPtr<CefFrame> /*frame*/,
                                    CefRefPtr<CefRequest> /*request*/,
                                    cef_navigation_type_t /*navigation_type*/,
                                    bool /*is_redirect*/) {
        return false;
    }
    // A frame's document got its script context; extensions have run in it.
    virtual void OnContextCreated(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                  CefRefPtr<CefV8Context> /*context*/) {}
    // The context is going away (new document, frame removed, page closed).
    virtual void OnContextReleased(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                   CefRefPtr<CefV8Context> /*context*/) {}
    // An error no script caught; only when CefSettings asks for it.
    virtual void OnUncaughtException(CefRefPtr<CefBrowser> /*browser*/,
                                     CefRefPtr<CefFrame> /*frame*/,
                                     CefRefPtr<CefV8Context> /*context*/,
                                     CefRefPtr<CefV8Exception> /*exception*/,
                                     CefRefPtr<CefV8StackTrace> /*stackTrace*/) {}
    // The focus moved to a node of the page (none: to no node).
    virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefDOMNode> /*node*/) {}
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> /*browser*/,
                                          CefProcessId /*source_process*/,
                                          CefRefPtr<CefProcessMessage> /*message*/) {
        return false;
    }
};

class CefApp : public CefBase {
public:
    virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                               CefRefPtr<CefCommandLine> /*command_line*/) {}
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// -1 in the browser process. In a web process (render-side module entry) it
// sets the render side up and answers 0; the process goes on serving pages.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info = nullptr);

// Starts the runtime on the calling thread, which becomes the UI thread of
// the window layer (win::InitUi) and must run its loop. Fails without a
// display. When the application has a render-process handler, the web
// processes load the render-side module from settings.web_extensions_dir.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info = nullptr);
// Closes every browser at once and stops the runtime's threads.
void CefShutdown();
// One pass of the UI loop, without waiting.
void CefDoMessageLoopWork();
// Runs the program's loop (win::RunMessageLoop) until CefQuitMessageLoop,
// which ends it as win::QuitMessageLoop does.
void CefRunMessageLoop();
void CefQuitMessageLoop();

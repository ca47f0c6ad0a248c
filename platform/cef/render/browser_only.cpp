// Browsers, the cookie store and the runtime's loop belong to the browser
// process; in a web process these calls do nothing.

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_cookie.h"

bool CefBrowserHost::CreateBrowser(const CefWindowInfo&, CefRefPtr<CefClient>, const CefString&,
                                   const CefBrowserSettings&, CefRefPtr<CefRequestContext>) {
    return false;
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo&, CefRefPtr<CefClient>,
                                                        const CefString&, const CefBrowserSettings&,
                                                        CefRefPtr<CefRequestContext>) {
    return nullptr;
}

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager() {
    return nullptr;
}

bool CefInitialize(const CefMainArgs&, const CefSettings&, CefRefPtr<CefApp>, void*) {
    return false;
}

void CefShutdown() {}
void CefDoMessageLoopWork() {}
void CefRunMessageLoop() {}
void CefQuitMessageLoop() {}

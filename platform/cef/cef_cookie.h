#pragma once

// The browser's cookie store. The store lives on the UI thread; the manager
// may be called from any thread (the program calls it on TID_IO) and applies
// every change on the UI thread, in call order.

#include <vector>

#include "platform/cef/cef_types.h"

struct CefCookie {
    CefString name;
    CefString value;
    // Empty: a host-only cookie of the address's host.
    CefString domain;
    CefString path;
    bool secure = false;
    bool httponly = false;
    CefTime creation;
    CefTime last_access;
    bool has_expires = false;
    CefTime expires;
};

class CefCookieVisitor : public CefBase {
public:
    // Return false to stop visiting; set deleteCookie to delete this cookie.
    virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefCompletionHandler : public CefBase {
public:
    virtual void OnComplete() = 0;
};

class CefCookieManager : public CefBase {
public:
    // The manager of the global store; none before CefInitialize, after
    // CefShutdown and in a web process.
    static CefRefPtr<CefCookieManager> GetGlobalManager();

    // The engine keeps cookies for http and https; other schemes are kept
    // only for the record.
    virtual void SetSupportedSchemes(const std::vector<CefString>& schemes) = 0;
    // Visits run later on the UI thread; false when the visit cannot start.
    virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
    virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                                 CefRefPtr<CefCookieVisitor> visitor) = 0;
    // False when the address or the cookie is not valid; otherwise the
    // cookie is set shortly after.
    virtual bool SetCookie(const CefString& url, const CefCookie& cookie) = 0;
    // Deletes the cookies of that name (all, for an empty name) sent to the
    // address (all cookies, for an empty address). False when the address is
    // not valid.
    virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name) = 0;
    // Writes pending changes to disk; the handler runs on the UI thread once
    // the changes made before this call are applied.
    virtual bool FlushStore(CefRefPtr<CefCompletionHandler> handler) = 0;
};

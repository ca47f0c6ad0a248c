// The session cookie of the browsers and its copy in the session file. The
// store may only change on the IO thread: each operation posts a task there
// that works on copies of what it needs, never on the client's members.

#include <strings.h>

#include <functional>
#include <utility>

#include "common/net/service_root.h"
#include "common/sysutil/app_folders.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/session_cookie.h"
#include "desk/browser/web_client.h"
#include "platform/cef/cef_task.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/settings.h"
#include "weburl/web_url.h"

namespace {

// The host of the service root: the cookie's domain (a port is no part of
// a cookie's domain).
std::string ServiceHost() {
    mirel::WebOrigin origin;
    return mirel::ParseWebOrigin(mirel::ServiceRoot(), origin) ? origin.host : std::string();
}

void SetServiceCookieTask(CefRefPtr<CefCookieManager> manager, const std::string& root,
                          const CefCookie& cookie) {
    if (!manager->SetCookie(root, cookie)) {
        BridgeLog(BridgeLogLevel::kWarn, "the session cookie \"%s\" was refused for %s",
                  cookie.name.c_str(), root.c_str());
    }
}

void ClearLoginCookiesTask(CefRefPtr<CefCookieManager> manager, const std::string& root,
                           CefRefPtr<CefCompletionHandler> flushed) {
    manager->DeleteCookies(WeiboSiteUrl(), "SUB");
    manager->DeleteCookies(QqSiteUrl(), "skey");
    if (manager->DeleteCookies(root, kSessionCookieName)) {
        manager->FlushStore(flushed);
    }
}

// The browsers' cookie store, fetched when the client has none yet; none
// before the browser runtime has started and after it has ended. What
// could not be done for the want of it is logged.
bool HasCookieStore(CefRefPtr<CefCookieManager>& manager, const char* what) {
    if (!manager) {
        manager = CefCookieManager::GetGlobalManager();
    }
    if (!manager) {
        BridgeLog(BridgeLogLevel::kWarn, "%s: the browsers have no cookie store", what);
    }
    return manager != nullptr;
}

bool PostToIo(std::function<void()> work, const char* what) {
    if (!CefPostTask(TID_IO, CefCreateClosureTask(std::move(work)))) {
        BridgeLog(BridgeLogLevel::kWarn, "%s: there is no IO thread", what);
        return false;
    }
    return true;
}

constexpr char kNotSet[] = "the session cookie was not set";
constexpr char kNotRemoved[] = "the sign-in cookies were not removed";

}  // namespace

std::string WeiboSiteUrl() {
    return "http://" + mirel::GetSetting("weibo_oauth_host", "api.weibo.com");
}

std::string QqSiteUrl() {
    return "http://" + mirel::GetSetting("qq_oauth_host", "graph.qq.com");
}

bool SaveCookieToIni(const std::wstring& value) {
    return PrepareSessionFile() &&
           win::WritePrivateProfileString(L"Cookie", L"MyCookie", value.c_str(), SessionFilePath());
}

bool ClearCookieIni() {
    return win::WritePrivateProfileString(L"Cookie", nullptr, nullptr, SessionFilePath());
}

bool WebClient::SetServiceCookie(const std::wstring& name, const std::wstring& value) {
    if (!HasCookieStore(m_CookieManager, kNotSet)) {
        return false;
    }
    m_CookieName = name;
    m_CookieValue = value;
    if (!SaveCookieToIni(value)) {
        BridgeLog(BridgeLogLevel::kWarn, "the session could not be saved in %s (error %u)",
                  win::ToSystemPath(SessionFilePath()).c_str(),
                  static_cast<unsigned>(win::GetLastError()));
    }
    // A session cookie the pages may read: not secure, not HTTP-only, no
    // expiry, on the service's host.
    CefCookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = ServiceHost();
    cookie.path = "/";
    const std::string root = mirel::ServiceRoot();
    CefRefPtr<CefCookieManager> manager = m_CookieManager;
    return PostToIo([manager, root, cookie] { SetServiceCookieTask(manager, root, cookie); },
                    kNotSet);
}

bool WebClient::ClearLoginCookies() {
    // The saved session goes first, here, so that no later start signs in
    // with it whatever becomes of the store.
    if (!ClearCookieIni()) {
        BridgeLog(BridgeLogLevel::kWarn, "the saved session could not be removed from %s",
                  win::ToSystemPath(SessionFilePath()).c_str());
    }
    if (!HasCookieStore(m_CookieManager, kNotRemoved)) {
        return false;
    }
    const std::string root = mirel::ServiceRoot();
    CefRefPtr<CefCookieManager> manager = m_CookieManager;
    CefRefPtr<CefCompletionHandler> flushed = this;
    return PostToIo([manager, root, flushed] { ClearLoginCookiesTask(manager, root, flushed); },
                    kNotRemoved);
}

bool WebClient::Visit(const CefCookie& cookie, int /*count*/, int /*total*/, bool& deleteCookie) {
    deleteCookie = false;
    if (strcasecmp(cookie.name.c_str(), kSessionCookieName) == 0 &&
        strcasecmp(cookie.domain.c_str(), ServiceHost().c_str()) == 0) {
        BridgeTrace("....cookie.name.str=%s, path=%s,domain=%s", cookie.name.c_str(),
                    cookie.path.c_str(), cookie.domain.c_str());
    }
    return true;
}

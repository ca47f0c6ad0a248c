// The global cookie store over the engine's cookie manager. Calls may come
// from any thread; each one becomes a task on the UI thread, so changes apply
// in call order, and a flush completes after the changes asked for before it.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/cef/browser/runtime.h"
#include "platform/cef/cef_cookie.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"

namespace cef_browser {

namespace {

using DateTimePtr = glib::GOwned<GDateTime, g_date_time_unref>;
using CookiePtr = glib::GOwned<SoupCookie, soup_cookie_free>;

// A list of cookies the engine handed over, cookies and all.
struct CookieListDeleter {
    // The engine's cookie lists own their cookies, so each SoupCookie is freed before the list
    // nodes.
    void operator()(GList* cookies) const {
        g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    }
};
using CookieListPtr = std::unique_ptr<GList, CookieListDeleter>;

// Returns null once the runtime is gone; each UI task checks this before touching the engine.
WebKitCookieManager* EngineCookies() {
    Runtime* runtime = GetRuntime();
    return runtime ? webkit_website_data_manager_get_cookie_manager(runtime->data_manager.get())
                   : nullptr;
}

// The fields are read after converting to UTC, so a local time of 01:30 at UTC+2 gives hour 23 of
// the previous day. GLib numbers weekdays 1 (Monday) to 7 (Sunday). `% 7` maps Sunday to 0 and
// keeps Monday at 1. A microsecond field of 123456 gives millisecond 123. A null time gives a
// default CefTime.
CefTime TimeOf(GDateTime* time) {
    CefTime out;
    if (!time) {
        return out;
    }
    DateTimePtr owner(g_date_time_to_utc(time));
    GDateTime* utc = owner.get();
    out.year = g_date_time_get_year(utc);
    out.month = g_date_time_get_month(utc);
    out.day_of_week = g_date_time_get_day_of_week(utc) % 7;
    out.day_of_month = g_date_time_get_day_of_month(utc);
    out.hour = g_date_time_get_hour(utc);
    out.minute = g_date_time_get_minute(utc);
    out.second = g_date_time_get_second(utc);
    out.millisecond = g_date_time_get_microsecond(utc) / 1000;
    return out;
}

CefCookie CookieOf(SoupCookie* cookie) {
    CefCookie out;
    out.name = soup_cookie_get_name(cookie);
    out.value = soup_cookie_get_value(cookie);
    out.domain = soup_cookie_get_domain(cookie);
    out.path = soup_cookie_get_path(cookie);
    out.secure = soup_cookie_get_secure(cookie);
    out.httponly = soup_cookie_get_http_only(cookie);
    // A cookie without an expiry leaves `has_expires` false and `expires` at its default.
    if (GDateTime* expires = soup_cookie_get_expires(cookie)) {
        out.has_expires = true;
        out.expires = TimeOf(expires);
    }
    return out;
}

// The host of an http(s) address; empty when it is not one.
std::string HostOf(const std::string& url) {
    glib::GOwned<GUri, g_uri_unref> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) {
        return {};
    }
    const char* host = g_uri_get_host(uri.get());
    const char* scheme = g_uri_get_scheme(uri.get());
    bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                          g_ascii_strcasecmp(scheme, "https") == 0);
    return web && host ? host : std::string();
}

// A leading dot is dropped and comparison ignores case. ".a.test" and "a.test" both match the
// hosts "a.test" and "sub.a.test". They do not match "xa.test", because the character before the
// suffix there is 'x', not '.'.
bool DomainMatches(const std::string& domain, const std::string& host) {
    std::string bare = !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
    if (g_ascii_strcasecmp(bare.c_str(), host.c_str()) == 0) {
        return true;
    }
    return host.size() > bare.size() &&
           g_ascii_strcasecmp(host.c_str() + host.size() - bare.size(), bare.c_str()) == 0 &&
           host[host.size() - bare.size() - 1] == '.';
}

class CookieManagerImpl : public CefCookieManager {
public:
    void SetSupportedSchemes(const std::vector<CefString>& schemes) override {
        // The lock is there because this may be called from any thread.
        std::lock_guard<std::mutex> lock(mutex_);
        schemes_ = schemes;
    }

    bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override {
        return Visit(std::string(), true, visitor);
    }

    bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                         CefRefPtr<CefCookieVisitor> visitor) override {
        // A non-http(s) address is refused at once, on the caller's thread, without posting
        // anything.
        if (HostOf(url.ToString()).empty()) {
            return false;
        }
        return Visit(url.ToString(), includeHttpOnly, visitor);
    }

    bool SetCookie(const CefString& url, const CefCookie& cookie) override {
        std::string host = HostOf(url.ToString());
        if (host.empty()) {
            return false;
        }
        std::string domain = cookie.domain.empty() ? host : cookie.domain.ToString();
        if (!DomainMatches(domain, host)) {
            return false;
        }
        std::string path = cookie.path.empty() ? "/" : cookie.path.ToString();
        CefCookie copy = cookie;
        CefRefPtr<CookieManagerImpl> self(this);
        return Post([self, copy, domain, path] {
            WebKitCookieManager* engine = EngineCookies();
            if (!engine) {
                return;
            }
            // A max age of -1 makes a session cookie unless an expiry is set just below.
            CookiePtr soup(soup_cookie_new(copy.name.c_str(), copy.value.c_str(), domain.c_str(),
                                           path.c_str(), -1));
            soup_cookie_set_secure(soup.get(), copy.secure);
            soup_cookie_set_http_only(soup.get(), copy.httponly);
            if (copy.has_expires) {
                // Milliseconds and weekday are not used. An impossible date makes GLib return
                // null, and the cookie is then kept without an expiry.
                DateTimePtr expires(g_date_time_new_utc(
                    copy.expires.year, copy.expires.month, copy.expires.day_of_month,
                    copy.expires.hour, copy.expires.minute, copy.expires.second));
                if (expires) {
                    soup_cookie_set_expires(soup.get(), expires.get());
                }
            }
            // Begin runs before the asynchronous add, so a flush posted after this call waits for
            // the engine's answer. The callback's End balances it whether or not the add
            // succeeded.
            self->Begin();
            webkit_cookie_manager_add_cookie(
                engine, soup.get(), nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    glib::GErrorPtr error;
                    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                 result, glib::OutError(error))) {
                        cef_log::Warning("cookie not set: %s", error ? error->message : "unknown");
                    }
                    static_cast<CookieManagerImpl*>(data)->End();
                },
                self.get());
        });
    }

    bool DeleteCookies(const CefString& url, const CefString& cookie_name) override {
        std::string address = url.ToString();
        // An empty address means every cookie; only a non-empty address that is not http(s) is
        // refused.
        if (!address.empty() && HostOf(address).empty()) {
            return false;
        }
        std::string name = cookie_name.ToString();
        CefRefPtr<CookieManagerImpl> self(this);
        return Post([self, address, name] {
            self->Fetch(address, [self, name](GList* cookies) {
                WebKitCookieManager* engine = EngineCookies();
                // The engine is looked up again in the callback; if the runtime is gone by then,
                // nothing is deleted. An empty name deletes every fetched cookie.
                for (GList* c = cookies; c && engine; c = c->next) {
                    auto* cookie = static_cast<SoupCookie*>(c->data);
                    if (name.empty() || name == soup_cookie_get_name(cookie)) {
                        self->Delete(engine, cookie);
                    }
                }
            });
        });
    }

    bool FlushStore(CefRefPtr<CefCompletionHandler> handler) override {
        CefRefPtr<CookieManagerImpl> self(this);
        // The engine writes its cookie database as it changes; a flush only
        // waits for the changes in flight.
        return Post([self, handler] {
            // A null handler still posts a task and returns true; nothing is called back.
            if (!handler) {
                return;
            }
            // The task runs after every task posted before it, and each of those has already
            // called Begin for its engine work. A zero count therefore means nothing asked for
            // earlier is still open. Otherwise the handler waits for End to bring `pending_` to
            // zero.
            if (self->pending_ == 0) {
                handler->OnComplete();
            } else {
                self->waiting_.push_back(handler);
            }
        });
    }

public:
    // The changes asked for and not yet answered by the engine.
    bool InFlight() const { return queued_.load() > 0 || pending_ > 0; }

private:
    // Returns false without a runtime or when the UI queue refuses the task. `queued_` is raised
    // before posting so InFlight counts the task before it runs; it is lowered after `fn`, undoing
    // the increment on a refused post.
    bool Post(std::function<void()> fn) {
        if (!GetRuntime()) {
            return false;
        }
        ++queued_;
        CefRefPtr<CookieManagerImpl> self(this);
        auto task = [self, fn = std::move(fn)] {
            fn();
            --self->queued_;
        };
        if (!UiQueue().Post(cef_tasks::Closure(std::move(task)), 0)) {
            --queued_;
            return false;
        }
        return true;
    }

    void Begin() { ++pending_; }
    // Handlers run only when the last open operation answers. The list is swapped out first, so
    // `waiting_` is already empty while they run.
    void End() {
        if (--pending_ > 0) {
            return;
        }
        std::vector<CefRefPtr<CefCompletionHandler>> done;
        done.swap(waiting_);
        for (auto& handler : done) {
            handler->OnComplete();
        }
    }

    // Cookies sent to the address (every cookie for an empty address),
    // handed to `use` on the UI thread.
    void Fetch(const std::string& address, std::function<void(GList*)> use) {
        WebKitCookieManager* engine = EngineCookies();
        if (!engine) {
            return;
        }
        struct Request {
            CefRefPtr<CookieManagerImpl> self;
            std::function<void(GList*)> use;
            bool all;
        };
        // The request is allocated here and freed by the unique_ptr in `done`, holding a reference
        // to the manager until then. If the engine is missing, `use` never runs, so a visitor is
        // never called.
        auto* request = new Request{this, std::move(use), address.empty()};
        // The matching End runs only after `use`, so any deletion `use` starts (each with its own
        // Begin) keeps `pending_` above zero. A waiting flush therefore also waits for those
        // deletions.
        Begin();
        GAsyncReadyCallback done = [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Request> r(static_cast<Request*>(data));
            glib::GErrorPtr error;
            auto* engine = WEBKIT_COOKIE_MANAGER(source);
            // `all` picks the finish call that matches the start call chosen below.
            CookieListPtr cookies(r->all ? webkit_cookie_manager_get_all_cookies_finish(
                                               engine, result, glib::OutError(error))
                                         : webkit_cookie_manager_get_cookies_finish(
                                               engine, result, glib::OutError(error)));
            // On error the list may be null; `use` still runs and then sees no cookies.
            if (error) {
                cef_log::Warning("cookies not read: %s", error->message);
            }
            r->use(cookies.get());
            r->self->End();
        };
        if (address.empty()) {
            webkit_cookie_manager_get_all_cookies(engine, nullptr, done, request);
        } else {
            webkit_cookie_manager_get_cookies(engine, address.c_str(), nullptr, done, request);
        }
    }

    void Delete(WebKitCookieManager* engine, SoupCookie* cookie) {
        Begin();
        webkit_cookie_manager_delete_cookie(
            engine, cookie, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // A failed deletion is ignored; End still balances the Begin.
                webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result,
                                                           nullptr);
                static_cast<CookieManagerImpl*>(data)->End();
            },
            this);
    }

    // A null visitor returns false. HttpOnly cookies are filtered out before counting, so the
    // visitor's totals cover only what it is shown. For example, with 3 fetched cookies, 1 of them
    // HttpOnly, and `include_http_only` false, the visitor gets total 2 with counts 0 and 1.
    bool Visit(const std::string& address, bool include_http_only,
               CefRefPtr<CefCookieVisitor> visitor) {
        if (!visitor) {
            return false;
        }
        CefRefPtr<CookieManagerImpl> self(this);
        return Post([self, address, include_http_only, visitor] {
            self->Fetch(address, [self, include_http_only, visitor](GList* cookies) {
                std::vector<SoupCookie*> shown;
                for (GList* c = cookies; c; c = c->next) {
                    auto* cookie = static_cast<SoupCookie*>(c->data);
                    if (include_http_only || !soup_cookie_get_http_only(cookie)) {
                        shown.push_back(cookie);
                    }
                }
                WebKitCookieManager* engine = EngineCookies();
                int total = static_cast<int>(shown.size());
                for (int i = 0; i < total; ++i) {
                    bool delete_cookie = false;
                    bool more = visitor->Visit(CookieOf(shown[i]), i, total, delete_cookie);
                    // The deletion is requested before the stop check, so a visitor that returns
                    // false and sets `delete_cookie` still has the current cookie deleted.
                    if (delete_cookie && engine) {
                        self->Delete(engine, shown[i]);
                    }
                    if (!more) {
                        break;
                    }
                }
            });
        });
    }

    std::mutex mutex_;
    std::vector<CefString> schemes_;
    // Tasks posted to the UI thread and not run yet.
    std::atomic<int> queued_{0};
    // UI thread only.
    int pending_ = 0;
    std::vector<CefRefPtr<CefCompletionHandler>> waiting_;
    IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};

// The function-local static is created on first use. It holds a reference for the rest of the
// program, so the manager is never released.
CookieManagerImpl& TheManager() {
    static CefRefPtr<CookieManagerImpl> manager = new CookieManagerImpl();
    return *manager;
}

}  // namespace

// True while a posted task has not run yet or an engine operation has not answered.
bool CookieChangesInFlight() {
    return TheManager().InFlight();
}

}  // namespace cef_browser

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager() {
    // Null before the runtime exists or after it is gone.
    return cef_browser::GetRuntime() ? &cef_browser::TheManager() : nullptr;
}

// Creating browsers, and the engine settings they are created with.

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/browser/runtime.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"

namespace cef_browser {

namespace {

// Engine settings for a new view from the program's browser settings.
glib::GObjectPtr<WebKitSettings> MakeSettings(const CefBrowserSettings& s) {
    // Adopt takes the reference webkit_settings_new returns, so the view's settings are released
    // with `owner`.
    auto owner = glib::GObjectPtr<WebKitSettings>::Adopt(webkit_settings_new());
    WebKitSettings* settings = owner.get();
    // Pages and the program open windows with window.open; the program's
    // engine let them, without asking for a user gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(
        settings, s.javascript_open_windows != STATE_DISABLED);
    // From here each setting is written only for the one state or value tested. Any other state,
    // STATE_DEFAULT included, and empty strings or non-positive sizes leave the engine's own
    // value. The window-opening line above is the exception: it is turned on unless explicitly
    // disabled.
    if (s.javascript == STATE_DISABLED) {
        webkit_settings_set_enable_javascript(settings, FALSE);
    }
    if (!s.default_encoding.empty()) {
        webkit_settings_set_default_charset(settings, s.default_encoding.c_str());
    }
    if (s.universal_access_from_file_urls == STATE_ENABLED) {
        webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
    }
    if (s.file_access_from_file_urls == STATE_ENABLED) {
        webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    }
    if (s.image_loading == STATE_DISABLED) {
        webkit_settings_set_auto_load_images(settings, FALSE);
    }
    if (s.local_storage == STATE_DISABLED) {
        webkit_settings_set_enable_html5_local_storage(settings, FALSE);
    }
    if (s.databases == STATE_DISABLED) {
        webkit_settings_set_enable_html5_database(settings, FALSE);
    }
    if (s.webgl == STATE_DISABLED) {
        webkit_settings_set_enable_webgl(settings, FALSE);
    }
    if (s.javascript_access_clipboard == STATE_ENABLED) {
        webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    }
    if (s.caret_browsing == STATE_ENABLED) {
        webkit_settings_set_enable_caret_browsing(settings, TRUE);
    }
    // The cast to guint32 happens only after the positive check, so a negative size is never
    // turned into a huge one.
    if (s.default_font_size > 0) {
        webkit_settings_set_default_font_size(settings, static_cast<guint32>(s.default_font_size));
    }
    if (s.default_fixed_font_size > 0) {
        webkit_settings_set_default_monospace_font_size(
            settings, static_cast<guint32>(s.default_fixed_font_size));
    }
    if (s.minimum_font_size > 0) {
        webkit_settings_set_minimum_font_size(settings, static_cast<guint32>(s.minimum_font_size));
    }
    if (!s.standard_font_family.empty()) {
        webkit_settings_set_default_font_family(settings, s.standard_font_family.c_str());
    }
    if (!s.fixed_font_family.empty()) {
        webkit_settings_set_monospace_font_family(settings, s.fixed_font_family.c_str());
    }
    if (!s.serif_font_family.empty()) {
        webkit_settings_set_serif_font_family(settings, s.serif_font_family.c_str());
    }
    if (!s.sans_serif_font_family.empty()) {
        webkit_settings_set_sans_serif_font_family(settings, s.sans_serif_font_family.c_str());
    }
    return owner;
}

// The style sheet of a data URL, or empty with a warning for anything else.
std::string StyleSheetText(const std::string& location) {
    // Only the data scheme is read, and it must contain a comma. A file or http location is
    // refused with a warning, and the caller then adds no style sheet.
    static const char kScheme[] = "data:";
    std::string::size_type comma = location.find(',');
    if (location.rfind(kScheme, 0) != 0 || comma == std::string::npos) {
        cef_log::Warning("user style sheet: only data URLs are read");
        return std::string();
    }
    // For "data:text/css,p{}" the comma is at index 13. The header is the 8 characters from index
    // 5, "text/css", and the data is "p{}".
    std::string header = location.substr(sizeof kScheme - 1, comma - (sizeof kScheme - 1));
    std::string data = location.substr(comma + 1);
    static const char kBase64[] = ";base64";
    // A header ending in ";base64", such as "text/css;base64", selects base64. The decoded length
    // is used, so embedded NUL bytes are kept.
    if (header.size() >= sizeof kBase64 - 1 &&
        header.compare(header.size() - (sizeof kBase64 - 1), std::string::npos, kBase64) == 0) {
        gsize length = 0;
        glib::GMallocPtr<guchar> bytes(g_base64_decode(data.c_str(), &length));
        return std::string(reinterpret_cast<const char*>(bytes.get()), length);
    }
    // Otherwise the data is percent-unescaped. GLib returns null for an invalid escape, which
    // yields empty text and no style sheet.
    glib::GCharPtr text(g_uri_unescape_string(data.c_str(), nullptr));
    return text ? text.get() : "";
}

// The view's user content (its user style sheet), or null when it has none.
glib::GObjectPtr<WebKitUserContentManager> MakeUserContent(const CefBrowserSettings& s) {
    // No location, or a location that yields empty text, gives null; the view is then built with a
    // null user content manager.
    if (s.user_style_sheet_location.empty()) {
        return nullptr;
    }
    std::string css = StyleSheetText(s.user_style_sheet_location.ToString());
    if (css.empty()) {
        return nullptr;
    }
    auto content =
        glib::GObjectPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
    // The sheet goes into every frame at user level, with no allow or block lists.
    glib::GOwned<WebKitUserStyleSheet, webkit_user_style_sheet_unref> sheet(
        webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
    webkit_user_content_manager_add_style_sheet(content.get(), sheet.get());
    return content;
}

}  // namespace

// `relation` is the name of a construction property and `related` its value, e.g. "web-context"
// with the runtime's context, or "related-view" with an opener's view. RefSink takes the view's
// floating reference, so the returned pointer owns it.
glib::GObjectPtr<WebKitWebView> NewView(const CefBrowserSettings& settings, const char* relation,
                                        gpointer related) {
    glib::GObjectPtr<WebKitSettings> engine_settings = MakeSettings(settings);
    glib::GObjectPtr<WebKitUserContentManager> content = MakeUserContent(settings);
    return glib::GObjectPtr<WebKitWebView>::RefSink(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, relation, related, "settings", engine_settings.get(),
                     "user-content-manager", content.get(), nullptr)));
}

namespace {

// Tells the client of its new browser, then loads the address into it.
CefRefPtr<CefBrowser> Announce(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefClient> client,
                               const CefString& url) {
    // The client hears of the browser before any load starts. If the client closes the browser
    // inside OnAfterCreated, no address is loaded.
    if (CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr) {
        handler->OnAfterCreated(browser.get());
    }
    if (!url.empty() && !browser->closed()) {
        browser->GetMainFrame()->LoadURL(url);
    }
    return browser.get();
}

}  // namespace

}  // namespace cef_browser

using cef_browser::BrowserImpl;

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext> request_context) {
    // Any request context is refused. The window info, client, address and settings are copied
    // into the task, which runs later on the UI thread. True means only that the task was posted,
    // not that a browser was created.
    if (!cef_browser::GetRuntime() || request_context) {
        return false;
    }
    CefWindowInfo info = windowInfo;
    CefBrowserSettings copy = settings;
    return cef_browser::UiQueue().Post(cef_tasks::Closure([info, client, url, copy] {
                                           CreateBrowserSync(info, client, url, copy);
                                       }),
                                       0);
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(
    const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
    const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context) {
    cef_browser::Runtime* runtime = cef_browser::GetRuntime();
    // Refuses to run off the UI thread, without a runtime, or with a request context, returning
    // null with a warning.
    if (!runtime || request_context || !cef_browser::UiQueue().RunsOnCurrentThread()) {
        cef_log::Warning("a browser is created only on the UI thread of a running runtime");
        return nullptr;
    }
    glib::GObjectPtr<WebKitWebView> view =
        cef_browser::NewView(settings, "web-context", runtime->context.get());
    // The false and nullptr arguments mark a top-level browser with no opener host.
    CefRefPtr<BrowserImpl> browser =
        BrowserImpl::Create(view.get(), client, windowInfo, settings, false, nullptr);
    if (!browser) {
        // No window for it (its parent is gone): no browser, as the engine
        // answers for a parent it cannot use.
        return nullptr;
    }
    return cef_browser::Announce(browser, client, url);
}

CefRefPtr<CefBrowser> cef_browser::BrowserImpl::CreatePopupBrowserSync(
    const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url) {
    if (closed_ || !UiQueue().RunsOnCurrentThread()) {
        cef_log::Warning("a pop-up is created only on the UI thread from a live browser");
        return nullptr;
    }
    // A related view shares the opener's web process, as a page's pop-up.
    glib::GObjectPtr<WebKitWebView> popup = NewView(settings_, "related-view", view());
    // The pop-up takes the opener's settings and host, with `true` marking it a pop-up; its client
    // and window info come from the caller.
    CefRefPtr<BrowserImpl> browser =
        Create(popup.get(), client, windowInfo, settings_, true, host_);
    if (!browser) {
        return nullptr;
    }
    return cef_browser::Announce(browser, client, url);
}

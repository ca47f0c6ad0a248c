// Creating browsers, and the engine settings they are created with.

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/browser/runtime.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"

namespace cef_browser {

WebKitSettings* MakeSettings(const CefBrowserSettings& s) {
    WebKitSettings* settings = webkit_settings_new();
    // Pages and the program open windows with window.open; the program's
    // engine let them, without asking for a user gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(
        settings, s.javascript_open_windows != STATE_DISABLED);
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
    return settings;
}

// The style sheet of a data URL, or empty with a warning for anything else.
std::string StyleSheetText(const std::string& location) {
    static const char kScheme[] = "data:";
    std::string::size_type comma = location.find(',');
    if (location.rfind(kScheme, 0) != 0 || comma == std::string::npos) {
        cef_log::Warning("user style sheet: only data URLs are read");
        return std::string();
    }
    std::string header = location.substr(sizeof kScheme - 1, comma - (sizeof kScheme - 1));
    std::string data = location.substr(comma + 1);
    static const char kBase64[] = ";base64";
    if (header.size() >= sizeof kBase64 - 1 &&
        header.compare(header.size() - (sizeof kBase64 - 1), std::string::npos, kBase64) == 0) {
        gsize length = 0;
        guchar* bytes = g_base64_decode(data.c_str(), &length);
        std::string text(reinterpret_cast<char*>(bytes), length);
        g_free(bytes);
        return text;
    }
    gchar* text = g_uri_unescape_string(data.c_str(), nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

WebKitUserContentManager* MakeUserContent(const CefBrowserSettings& s) {
    if (s.user_style_sheet_location.empty()) {
        return nullptr;
    }
    std::string css = StyleSheetText(s.user_style_sheet_location.ToString());
    if (css.empty()) {
        return nullptr;
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserStyleSheet* sheet =
        webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
    return content;
}

}  // namespace cef_browser

using cef_browser::BrowserImpl;

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext> request_context) {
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
    if (!runtime || request_context || !cef_browser::UiQueue().RunsOnCurrentThread()) {
        cef_log::Warning("a browser is created only on the UI thread of a running runtime");
        return nullptr;
    }
    WebKitSettings* engine_settings = cef_browser::MakeSettings(settings);
    WebKitUserContentManager* content = cef_browser::MakeUserContent(settings);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime->context,
                                              "settings", engine_settings, "user-content-manager",
                                              content, nullptr));
    g_object_unref(engine_settings);
    if (content) {
        g_object_unref(content);
    }
    CefRefPtr<BrowserImpl> browser =
        BrowserImpl::Create(view, client, windowInfo, settings, false, nullptr);
    if (CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr) {
        handler->OnAfterCreated(browser.get());
    }
    if (!url.empty() && !browser->closed()) {
        browser->GetMainFrame()->LoadURL(url);
    }
    return browser.get();
}

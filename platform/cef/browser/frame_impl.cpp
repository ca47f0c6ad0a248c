/*
 * FrameImpl carries out CEF frame calls on a WebKit web view. Each action copies its arguments,
 * keeps a reference to the frame and runs on the UI thread through RunOnUi. There it asks
 * LiveBrowser for the owning browser and does nothing once the frame is invalidated or the browser
 * has closed. The main frame drives the view directly, while sub-frames get messages sent to the
 * page with the frame's identifier. Update and Invalidate, guarded by lock_, set the identifier,
 * name, address and validity that the getters read.
 */
#include <cmath>

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/browser/runtime.h"
#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/wire.h"

namespace cef_browser {

namespace {

// Decodes form-urlencoded text: '+' becomes a space and '%' with two hex digits becomes that byte,
// so "a%41+b" gives "aA b"; a '%' without two hex digits after it is kept as it is.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) &&
                   g_ascii_isxdigit(text[i + 2])) {
            out += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 +
                                     g_ascii_xdigit_value(text[i + 2]));
            // Skips the two hex digits just consumed; the loop's own increment passes the '%'.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string HtmlEscape(const std::string& text) {
    // The escaped copy is owned and freed by GCharPtr, and the returned string copies it first.
    glib::GCharPtr escaped(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
    return escaped.get();
}

// The engine loads no request bodies of the program's own; a form body is
// sent the way a page would send it: as an HTML form that submits itself.
std::string SelfSubmittingForm(const std::string& url, const std::string& body) {
    std::string html =
        "<!DOCTYPE html><html><body><form method=\"post\" accept-charset=\"utf-8\" action=\"" +
        HtmlEscape(url) + "\">";
    size_t start = 0;
    // Using <= lets the text after the last '&' be handled, even when it is empty. Empty pairs
    // from "&&", a trailing '&' or an empty body add no input. For example, "a=1&b" gives a="1"
    // and b="".
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name = PercentDecode(pair.substr(0, eq));
            // A pair without '=' becomes a field with an empty value.
            std::string value = eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1));
            html += "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" +
                    HtmlEscape(value) + "\">";
        }
        // After the last pair, end equals the size, so start passes it and the loop ends.
        start = end + 1;
    }
    html += "</form><script>document.forms[0].submit();</script></body></html>";
    return html;
}

}  // namespace

FrameImpl::FrameImpl(BrowserImpl* browser, int64_t id, bool is_main)
    : is_main_(is_main), browser_(browser), id_(id) {}

// Returns a strong reference so the browser stays alive after the check. Null once the frame is
// invalidated, its browser dropped or the browser closed.
CefRefPtr<BrowserImpl> FrameImpl::LiveBrowser() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!valid_ || !browser_ || browser_->closed()) {
        return nullptr;
    }
    return browser_;
}

bool FrameImpl::IsValid() {
    return LiveBrowser() != nullptr;
}

// Also makes a frame valid again after Invalidate.
void FrameImpl::Update(int64_t id, const std::string& name, const std::string& url) {
    std::lock_guard<std::mutex> lock(lock_);
    id_ = id;
    name_ = name;
    url_ = url;
    valid_ = true;
}

void FrameImpl::Invalidate() {
    // Declared before the lock so it is destroyed after the lock is released: the frame's
    // reference to the browser is dropped outside lock_.
    CefRefPtr<BrowserImpl> dropped;
    std::lock_guard<std::mutex> lock(lock_);
    valid_ = false;
    dropped.swap(browser_);
}

void FrameImpl::EditingCommand(const char* command) {
    // The reference keeps the frame alive until the closure runs; the command text is copied into
    // the closure.
    CefRefPtr<FrameImpl> self(this);
    std::string text(command);
    RunOnUi([self, text] {
        if (CefRefPtr<BrowserImpl> browser = self->LiveBrowser()) {
            webkit_web_view_execute_editing_command(browser->view(), text.c_str());
        }
    });
}

void FrameImpl::LoadURL(const CefString& url) {
    CefRefPtr<FrameImpl> self(this);
    std::string address = url.ToString();
    RunOnUi([self, address] {
        CefRefPtr<BrowserImpl> browser = self->LiveBrowser();
        // An empty address is ignored.
        if (!browser || address.empty()) {
            return;
        }
        if (self->is_main_) {
            webkit_web_view_load_uri(browser->view(), address.c_str());
            return;
        }
        // A sub-frame is loaded by the page, which is sent the frame's identifier and the address
        // bytes.
        browser->SendToPage(
            cef_wire::kLoadUrl,
            glib::AdoptVariant(g_variant_new("(x@ay)", static_cast<gint64>(self->GetIdentifier()),
                                             cef_wire::Bytes(address))));
    });
}

void FrameImpl::LoadString(const CefString& string_val, const CefString& url) {
    CefRefPtr<FrameImpl> self(this);
    std::string html = string_val.ToString();
    std::string address = url.ToString();
    RunOnUi([self, html, address] {
        CefRefPtr<BrowserImpl> browser = self->LiveBrowser();
        if (!browser) {
            return;
        }
        if (self->is_main_) {
            browser->LoadAlternate(html, address);
            return;
        }
        // A sub-frame keeps its address: its document is rewritten in place.
        std::string code = "document.open();document.write(" + std::string("decodeURIComponent('");
        code += glib::GCharPtr(g_uri_escape_string(html.c_str(), nullptr, FALSE)).get();
        code += "'));document.close();";
        // Already on the UI thread, so RunOnUi in ExecuteJavaScript runs this at once. The address
        // becomes the script's URL.
        self->ExecuteJavaScript(code, address, 0);
    });
}

void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
    if (!request) {
        return;
    }
    std::string url = request->GetURL().ToString();
    std::string method = request->GetMethod().ToString();
    CefRequest::HeaderMap headers;
    request->GetHeaderMap(headers);
    std::string body;
    // Only byte elements are joined into the body; elements of other types are not included.
    if (CefRefPtr<CefPostData> post = request->GetPostData()) {
        CefPostData::ElementVector elements;
        post->GetElements(elements);
        for (auto& element : elements) {
            if (element->GetType() == CefPostDataElement::PDE_TYPE_BYTES) {
                body.append(element->bytes().begin(), element->bytes().end());
            }
        }
    }
    CefRefPtr<FrameImpl> self(this);
    RunOnUi([self, url, method, headers, body] {
        CefRefPtr<BrowserImpl> browser = self->LiveBrowser();
        if (!browser || url.empty()) {
            return;
        }
        // The method is compared without regard to case. A POST body is sent as form fields, which
        // drops the request's headers.
        if (g_ascii_strcasecmp(method.c_str(), "POST") == 0) {
            if (!self->is_main_) {
                cef_log::Warning("a POST request into a sub-frame is not offered; not loaded");
                return;
            }
            browser->LoadAlternate(SelfSubmittingForm(url, body), "about:blank");
            return;
        }
        if (!self->is_main_) {
            // Sub-frames load through LoadURL, which takes only the address, so the method and
            // headers are not carried.
            self->LoadURL(url);
            return;
        }
        auto uri_request =
            glib::GObjectPtr<WebKitURIRequest>::Adopt(webkit_uri_request_new(url.c_str()));
        // Headers are appended, not replaced: a name given twice is sent with both values.
        if (SoupMessageHeaders* http = webkit_uri_request_get_http_headers(uri_request.get())) {
            for (const auto& [name, value] : headers) {
                soup_message_headers_append(http, name.c_str(), value.c_str());
            }
        }
        webkit_web_view_load_request(browser->view(), uri_request.get());
    });
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                  int start_line) {
    CefRefPtr<FrameImpl> self(this);
    std::string text = code.ToString();
    std::string url = script_url.ToString();
    RunOnUi([self, text, url, start_line] {
        CefRefPtr<BrowserImpl> browser = self->LiveBrowser();
        if (!browser) {
            return;
        }
        // The main frame's script runs in the view with no result callback; start_line is used
        // only on the sub-frame path.
        if (self->is_main_) {
            webkit_web_view_evaluate_javascript(
                browser->view(), text.c_str(), static_cast<gssize>(text.size()), nullptr,
                url.empty() ? nullptr : url.c_str(), nullptr, nullptr, nullptr);
            return;
        }
        browser->SendToPage(cef_wire::kExecuteScript,
                            glib::AdoptVariant(g_variant_new(
                                "(x@ay@ayi)", static_cast<gint64>(self->GetIdentifier()),
                                cef_wire::Bytes(text), cef_wire::Bytes(url), start_line)));
    });
}

// Only the main frame ever reports focus.
bool FrameImpl::IsFocused() {
    return is_main_;
}

CefString FrameImpl::GetName() {
    std::lock_guard<std::mutex> lock(lock_);
    return name_;
}

int64_t FrameImpl::GetIdentifier() {
    std::lock_guard<std::mutex> lock(lock_);
    return id_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
    CefRefPtr<BrowserImpl> browser = LiveBrowser();
    if (is_main_ || !browser) {
        return nullptr;
    }
    // Sub-frames are known by their web process as children of the page; a
    // frame inside a frame reports the main frame as its parent too.
    return browser->GetMainFrame();
}

CefString FrameImpl::GetURL() {
    // The view's address is the main frame's; the view is read on the UI
    // thread only, other threads get the last address seen there.
    if (is_main_ && UiQueue().RunsOnCurrentThread()) {
        if (CefRefPtr<BrowserImpl> browser = LiveBrowser()) {
            if (const char* uri = webkit_web_view_get_uri(browser->view())) {
                // The address read on the UI thread is cached, so calls from other threads return
                // it later.
                std::lock_guard<std::mutex> lock(lock_);
                url_ = uri;
            }
        }
    }
    std::lock_guard<std::mutex> lock(lock_);
    return url_;
}

bool FrameImpl::SendProcessMessage(CefProcessId target_process,
                                   CefRefPtr<CefProcessMessage> message) {
    CefRefPtr<BrowserImpl> browser = LiveBrowser();
    // False when the frame no longer has a live browser.
    return browser && browser->SendProcessMessage(target_process, message);
}

// Unlike LiveBrowser, this still returns a closed browser until Invalidate clears it.
CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
    std::lock_guard<std::mutex> lock(lock_);
    return browser_.get();
}

}  // namespace cef_browser

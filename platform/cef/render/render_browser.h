#pragma once

// A browser as its web process sees it: one WebKitWebPage and the frames of
// its documents. Everything here runs on the web process's main thread.

#include <webkit2/webkit-web-extension.h>

#include <map>

#include "platform/cef/cef_app.h"
#include "platform/cef/common/editing_frame.h"
#include "platform/glib/gobject_ptr.h"

namespace cef_render {

class RenderBrowser;
class V8ContextImpl;

class RenderFrame : public cef_common::EditingFrame {
public:
    RenderFrame(RenderBrowser* browser, WebKitFrame* frame, int64_t id);
    ~RenderFrame() override;

    bool IsValid() override { return frame_ != nullptr; }
    void LoadRequest(CefRefPtr<CefRequest> request) override;
    void LoadURL(const CefString& url) override;
    void LoadString(const CefString& string_val, const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                           int start_line) override;
    bool IsMain() override { return is_main_; }
    bool IsFocused() override;
    CefString GetName() override;
    int64_t GetIdentifier() override { return id_; }
    CefRefPtr<CefFrame> GetParent() override;
    CefString GetURL() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefV8Context> GetV8Context() override;
    void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override;
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // For the layer.
    WebKitFrame* frame() const { return frame_; }
    V8ContextImpl* context() const { return context_.get(); }
    // A new document: its context replaces the last one, which is released.
    void SetContext(CefRefPtr<V8ContextImpl> context);
    // The frame went away: its context is released and the browser process
    // told. Idempotent.
    void Gone();
    static RenderFrame* From(WebKitFrame* frame);

protected:
    void EditingCommand(const char* command) override;

private:
    static void OnFinalized(gpointer self, GObject* where_the_object_was);
    std::string ReadName() const;
    void ReleaseContext();

    CefRefPtr<RenderBrowser> browser_;
    WebKitFrame* frame_;
    const int64_t id_;
    const bool is_main_;
    std::string name_;
    CefRefPtr<V8ContextImpl> context_;
    IMPLEMENT_REFCOUNTING(RenderFrame);
};

class RenderBrowser : public CefBrowser {
public:
    explicit RenderBrowser(WebKitWebPage* page);
    ~RenderBrowser() override;

    CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
    bool CanGoBack() override { return false; }
    void GoBack() override;
    bool CanGoForward() override { return false; }
    void GoForward() override;
    bool IsLoading() override { return false; }
    void Reload() override;
    void ReloadIgnoreCache() override { Reload(); }
    void StopLoad() override;
    int GetIdentifier() override { return id_; }
    bool IsSame(CefRefPtr<CefBrowser> that) override {
        return that && that->GetIdentifier() == id_;
    }
    bool IsPopup() override { return false; }
    bool HasDocument() override { return page_ != nullptr; }
    CefRefPtr<CefFrame> GetMainFrame() override;
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
    size_t GetFrameCount() override { return frames_.size(); }
    void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
    void GetFrameNames(std::vector<CefString>& names) override;
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // For the layer.
    WebKitWebPage* page() const { return page_; }
    // The frame object of an engine frame, made (with a new identifier) when
    // it is first seen.
    CefRefPtr<RenderFrame> FrameFor(WebKitFrame* frame);
    void Forget(int64_t id) { frames_.erase(id); }
    // Every sub-frame belongs to the document the main frame is leaving.
    void SubFramesGone();
    void SendToView(const char* name, glib::GVariantPtr parameters);
    // A process message to the browser process, sent on behalf of the frame
    // (0: the browser's own).
    bool SendMessageFrom(CefRefPtr<CefProcessMessage> message, int64_t sender_frame_id,
                         bool in_user_event);
    // The page closed: every frame is gone.
    void Closed();

private:
    void RunInMainFrame(const std::string& code);

    WebKitWebPage* page_;
    int id_;
    std::map<int64_t, CefRefPtr<RenderFrame>> frames_;
    IMPLEMENT_REFCOUNTING(RenderBrowser);
};

// The render process's application object and settings (render_process.cpp).
CefRefPtr<CefRenderProcessHandler> Handler();
int64_t NextFrameId();

}  // namespace cef_render

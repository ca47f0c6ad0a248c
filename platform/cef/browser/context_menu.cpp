// Context menus: the engine's menu and hit-test result as the client's
// parameters and model.

#include "platform/cef/browser/browser_impl.h"

namespace cef_browser {

namespace {

class ContextMenuParamsImpl : public CefContextMenuParams {
public:
    ContextMenuParamsImpl(WebKitHitTestResult* hit, GdkEvent* event, const std::string& page_url,
                          bool in_sub_frame)
        : page_url_(page_url) {
        gdouble x = 0;
        gdouble y = 0;
        if (event && gdk_event_get_coords(event, &x, &y)) {
            x_ = static_cast<int>(x);
            y_ = static_cast<int>(y);
        }
        if (webkit_hit_test_result_context_is_link(hit)) {
            flags_ |= CM_TYPEFLAG_LINK;
            link_url_ = webkit_hit_test_result_get_link_uri(hit);
        }
        if (webkit_hit_test_result_context_is_image(hit) ||
            webkit_hit_test_result_context_is_media(hit)) {
            flags_ |= CM_TYPEFLAG_MEDIA;
            // When a hit is both an image and media, the image address is used and the media
            // address is ignored.
            const char* source = webkit_hit_test_result_context_is_image(hit)
                                     ? webkit_hit_test_result_get_image_uri(hit)
                                     : webkit_hit_test_result_get_media_uri(hit);
            source_url_ = source ? source : "";
        }
        if (webkit_hit_test_result_context_is_selection(hit)) {
            flags_ |= CM_TYPEFLAG_SELECTION;
        }
        if (webkit_hit_test_result_context_is_editable(hit)) {
            flags_ |= CM_TYPEFLAG_EDITABLE;
            editable_ = true;
        }
        // The fallback applies only when none of the four checks above matched. For example, a
        // right-click on plain page text gives PAGE, or FRAME when `in_sub_frame` is true. A
        // linked image gives LINK|MEDIA and no fallback.
        if (flags_ == CM_TYPEFLAG_NONE) {
            flags_ = in_sub_frame ? CM_TYPEFLAG_FRAME : CM_TYPEFLAG_PAGE;
        }
    }

    // The coordinates stay 0,0 when there is no event or the event carries none; the fractions are
    // cut off toward zero.
    int GetXCoord() override { return x_; }
    int GetYCoord() override { return y_; }
    int GetTypeFlags() override { return flags_; }
    CefString GetLinkUrl() override { return link_url_; }
    CefString GetSourceUrl() override { return source_url_; }
    CefString GetPageUrl() override { return page_url_; }
    // The engine does not hand the selected text to the menu.
    CefString GetSelectionText() override { return CefString(); }
    bool IsEditable() override { return editable_; }

private:
    int x_ = 0;
    int y_ = 0;
    int flags_ = CM_TYPEFLAG_NONE;
    std::string link_url_;
    std::string source_url_;
    std::string page_url_;
    bool editable_ = false;
    IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

class MenuModelImpl : public CefMenuModel {
public:
    explicit MenuModelImpl(WebKitContextMenu* menu) : menu_(menu) {}

    bool Clear() override {
        webkit_context_menu_remove_all(menu_);
        return true;
    }
    int GetCount() override { return static_cast<int>(webkit_context_menu_get_n_items(menu_)); }
    // Removing shifts every later item down by one, so a caller walking forward through indexes
    // must not advance after a removal.
    bool RemoveAt(int index) override {
        WebKitContextMenuItem* item = Item(index);
        if (!item) {
            return false;
        }
        webkit_context_menu_remove(menu_, item);
        return true;
    }
    // Returns the engine's stock action number as-is, or -1 for an index outside 0..GetCount()-1.
    int GetCommandIdAt(int index) override {
        WebKitContextMenuItem* item = Item(index);
        return item ? static_cast<int>(webkit_context_menu_item_get_stock_action(item)) : -1;
    }
    // The text comes from the name of the item's GAction. It is empty for an out-of-range index or
    // an item without an action.
    CefString GetLabelAt(int index) override {
        WebKitContextMenuItem* item = Item(index);
        GAction* action = item ? webkit_context_menu_item_get_gaction(item) : nullptr;
        return action ? CefString(g_action_get_name(action)) : CefString();
    }

private:
    // Every index-based method goes through this bounds check against the live count, so a stale
    // or negative index yields null instead of reaching the engine.
    WebKitContextMenuItem* Item(int index) {
        if (index < 0 || index >= GetCount()) {
            return nullptr;
        }
        return webkit_context_menu_get_item_at_position(menu_, static_cast<guint>(index));
    }

    WebKitContextMenu* menu_;
    IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

}  // namespace

// The strong reference keeps the browser alive while the client's handler runs. Without a handler,
// FALSE leaves the engine to show its own menu. Because `in_sub_frame` is always passed false
// here, a hit of no particular kind reports PAGE.
gboolean BrowserImpl::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event,
                                    WebKitHitTestResult* hit, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    CefRefPtr<CefContextMenuHandler> handler =
        self->client_ ? self->client_->GetContextMenuHandler() : nullptr;
    if (!handler) {
        return FALSE;
    }
    CefRefPtr<CefContextMenuParams> params =
        new ContextMenuParamsImpl(hit, event, self->main_frame_->GetURL().ToString(), false);
    CefRefPtr<CefMenuModel> model = new MenuModelImpl(menu);
    handler->OnBeforeContextMenu(self.get(), self->main_frame_.get(), params, model);
    // An emptied menu is not shown at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace cef_browser

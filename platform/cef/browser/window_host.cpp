#include "platform/cef/browser/window_host.h"

#include <algorithm>

namespace cef_browser {

GtkWidget* AttachView(GtkWidget* view, const CefWindowInfo& info) {
    // A window created with no style at all is shown, as a plain child would be.
    bool visible = info.style == 0 || (info.style & kCefWindowStyleVisible) != 0;
    int width = std::max(info.width, 1);
    int height = std::max(info.height, 1);
    GtkWidget* top_level = nullptr;
    GtkWidget* parent = info.parent_window;
    if (parent && GTK_IS_FIXED(parent)) {
        gtk_widget_set_size_request(view, width, height);
        gtk_fixed_put(GTK_FIXED(parent), view, info.x, info.y);
    } else if (parent && GTK_IS_CONTAINER(parent)) {
        gtk_container_add(GTK_CONTAINER(parent), view);
    } else {
        top_level = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        if (!info.window_name.empty()) {
            gtk_window_set_title(GTK_WINDOW(top_level), info.window_name.c_str());
        }
        gtk_window_set_default_size(GTK_WINDOW(top_level), info.width > 0 ? info.width : 800,
                                    info.height > 0 ? info.height : 600);
        gtk_container_add(GTK_CONTAINER(top_level), view);
    }
    if (visible) {
        gtk_widget_show(view);
        if (top_level) {
            gtk_widget_show(top_level);
        }
    }
    return top_level;
}

}  // namespace cef_browser

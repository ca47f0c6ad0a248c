// The floor of MirelDesk's start-up: a bare WebKitGTK program that shows a
// window of MirelDesk's size with one web view and loads the page it is
// given, keeping its website data and cache in the folder it is given as
// MirelDesk does in its own. Nothing of MirelDesk runs here, so what this
// program takes is what the engine costs.
//
// Usage: webkit_floor URL DATA-FOLDER
// Prints "window <ns>" on standard output once its window is shown (the
// monotonic clock, as the caller's steady clock reads it) and runs until it
// is closed or gets SIGTERM. SIGUSR1 asks for the window to be minimised,
// SIGUSR2 hides it (the idle benchmark's states).

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/glib/gobject_ptr.h"

namespace {

long long MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

gboolean Quit(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean Minimise(gpointer window) {
    gtk_window_iconify(GTK_WINDOW(window));
    return G_SOURCE_CONTINUE;
}

gboolean Hide(gpointer window) {
    gtk_window_deiconify(GTK_WINDOW(window));
    gtk_widget_hide(GTK_WIDGET(window));
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: webkit_floor URL DATA-FOLDER\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "webkit_floor: no display\n");
        return 1;
    }
    const std::string folder = argv[2];
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string data = folder + "/data";
    const std::string cache = folder + "/cache";
    auto manager =
        glib::GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    auto context = glib::GObjectPtr<WebKitWebContext>::Adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    const std::string cookies = folder + "/Cookies";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "webkit_floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 980, 640);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context.get());
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_default_charset(settings, "UTF-8");
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    std::printf("window %lld\n", MonotonicNs());
    std::fflush(stdout);

    g_unix_signal_add(SIGTERM, Quit, nullptr);
    g_unix_signal_add(SIGUSR1, Minimise, window);
    g_unix_signal_add(SIGUSR2, Hide, window);
    gtk_main();
    return 0;
}

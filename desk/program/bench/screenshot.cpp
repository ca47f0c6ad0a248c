// Saves what the X display shows as a PNG: the whole screen, the area of a
// running program's window (found by its class through the window layer),
// or a rectangle. For the documentation's pictures of the running program
// (under Xvfb).
//
//     mirel_screenshot OUT.png [--window CLASS | X Y WIDTH HEIGHT]

#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/files.h"
#include "platform/win/ui/window.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUT.png [--window CLASS | X Y WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int x = 0;
    int y = 0;
    int width = gdk_window_get_width(root);
    int height = gdk_window_get_height(root);
    if (argc == 4) {
        win::HWND window = win::FindWindowW(win::FromSystemPath(argv[3]).c_str(), nullptr);
        win::RECT rect;
        if (!window || !win::GetWindowRect(window, &rect)) {
            std::fprintf(stderr, "no window of class %s\n", argv[3]);
            return 1;
        }
        x = rect.left;
        y = rect.top;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    } else if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, x, y, width, height);
    if (!picture) {
        std::fprintf(stderr, "the screen could not be read\n");
        return 1;
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(picture, argv[1], "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "%s\n", error ? error->message : "save failed");
        g_clear_error(&error);
    }
    g_object_unref(picture);
    return saved ? 0 : 1;
}

// Icons as pictures: one per file, kept for the process's life.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

// An HICON handle is a pointer to one of these records, owned by the icon map below.
struct win::HICON__ {
    glib::GObjectPtr<GdkPixbuf> picture;
};

namespace win {

namespace {

std::mutex g_icons_mutex;
std::map<std::string, std::unique_ptr<HICON__>>& Icons() {
    // Allocated once and never freed, so every handle stays valid for the whole process, also
    // while static objects are being destroyed.
    static auto* icons = new std::map<std::string, std::unique_ptr<HICON__>>();
    return *icons;
}

}  // namespace

HICON LoadIconFromFile(const std::wstring& path) {
    const std::string file = utf8::Encode(path);
    // One lock covers the lookup and the insert, so two threads loading the same path get the same
    // handle.
    std::lock_guard<std::mutex> lock(g_icons_mutex);
    auto found = Icons().find(file);
    if (found != Icons().end()) {
        return found->second.get();
    }
    auto picture =
        glib::GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    // A file that fails to load is not cached; a later call tries it again, and the error itself
    // is discarded.
    if (!picture) {
        return nullptr;
    }
    auto icon = std::make_unique<HICON__>();
    icon->picture = std::move(picture);
    HICON handle = icon.get();
    Icons().emplace(file, std::move(icon));
    return handle;
}

GdkPixbuf* detail::IconPicture(HICON icon) {
    return icon ? icon->picture.get() : nullptr;
}

}  // namespace win

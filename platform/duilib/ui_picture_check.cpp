#include "platform/duilib/ui_picture_check.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <fstream>

namespace DuiLib {

namespace {

struct PictureKind {
    const char* magic;
    std::size_t magic_size;
    const char* loader;  // the gdk-pixbuf format that reads it
};

// Photos come as these; a document format (SVG) or a container of many
// pictures (TIFF, ICO) is no photo, and its loader would do more than read
// a header to tell its size.
constexpr PictureKind kKinds[] = {
    {"\x89PNG\r\n\x1a\n", 8, "png"},
    {"\xFF\xD8\xFF", 3, "jpeg"},
    {"GIF87a", 6, "gif"},
    {"GIF89a", 6, "gif"},
    {"BM", 2, "bmp"},
};

const PictureKind* KindOf(const std::string& path, bool* readable) {
    char head[8] = {};
    std::ifstream in(path, std::ios::binary);
    *readable = static_cast<bool>(in);
    if (!in) {
        return nullptr;
    }
    in.read(head, sizeof(head));
    const auto got = static_cast<std::size_t>(in.gcount());
    for (const PictureKind& kind : kKinds) {
        if (got >= kind.magic_size && std::memcmp(head, kind.magic, kind.magic_size) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace

PictureCheck CheckOutsidePicture(const std::string& path, int max_side, PictureSize* size) {
    bool readable = false;
    const PictureKind* kind = KindOf(path, &readable);
    if (!readable) {
        return PictureCheck::kUnreadable;
    }
    if (!kind) {
        return PictureCheck::kNotAPicture;
    }
    // The loader stops as soon as the header has given the size: nothing is
    // decoded and no picture memory is taken.
    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
    if (!format || width <= 0 || height <= 0) {
        return PictureCheck::kNotAPicture;
    }
    if (size) {
        *size = PictureSize{width, height};
    }
    gchar* name = gdk_pixbuf_format_get_name(format);
    const bool same_kind = name && std::strcmp(name, kind->loader) == 0;
    g_free(name);
    if (!same_kind) {
        return PictureCheck::kNotAPicture;
    }
    if (width > max_side || height > max_side) {
        return PictureCheck::kTooLarge;
    }
    return PictureCheck::kAccepted;
}

}  // namespace DuiLib

// The kit's text mark-up as a service reply may carry it into a list row:
// any text must parse into valid UTF-8 with links inside it, lay out and draw
// into a row of the size the lists use. What the mark-up expands to bounds
// the work of the layout and the drawing, so it may grow the text only by a
// fixed allowance: spacing and line breaks that grow without bound are a
// finding, as a hang is (run the fuzzer with -timeout).

#include <cairo.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/duilib/ui_html_text.h"
#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/paint.h"

namespace {

// Plain text keeps at most four bytes of UTF-8 per input byte; the mark-up
// may add this much beside it, far more than a row can show.
constexpr std::size_t kMarkupAllowance = 64 * 1024;

constexpr DuiLib::DWORD kLinkColor = 0xFF0000FF;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring markup =
        DuiLib::FromUtf8(reinterpret_cast<const char*>(data), static_cast<long>(size));

    const DuiLib::HtmlText parsed = DuiLib::ParseHtmlText(nullptr, markup, kLinkColor);
    if (parsed.text.size() > 4 * size + kMarkupAllowance) {
        std::fprintf(stderr, "%zu bytes of mark-up expanded to %zu bytes of text\n", size,
                     parsed.text.size());
        std::abort();
    }
    Check(g_utf8_validate(parsed.text.data(), static_cast<gssize>(parsed.text.size()), nullptr));
    Check(parsed.links.size() == parsed.link_spans.size());
    for (const auto& [start, end] : parsed.link_spans) {
        Check(start >= 0 && start <= end && static_cast<std::size_t>(end) <= parsed.text.size());
    }

    // A teacher row's information line: 170 pixels wide, two lines high.
    glib::GObjectPtr<PangoLayout> layout =
        glib::GObjectPtr<PangoLayout>::Adopt(DuiLib::CRenderEngine::CreateTextLayout(
            nullptr, markup.c_str(), -1, DuiLib::DT_WORDBREAK | DuiLib::DT_END_ELLIPSIS, 170,
            true));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 170, 32), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    win::HDC__ dc;
    dc.cr = cr.get();
    DuiLib::RECT row{0, 0, 170, 32};
    DuiLib::RECT links[8];
    DuiLib::CDuiString targets[8];
    int count = 8;
    DuiLib::CRenderEngine::DrawHtmlText(&dc, nullptr, row, markup.c_str(), 0xFF333333, links,
                                        targets, count,
                                        DuiLib::DT_WORDBREAK | DuiLib::DT_END_ELLIPSIS);
    Check(count >= 0 && count <= 8);
    return 0;
}

/*
 * Draws the kit's colours, lines, rectangles and text with cairo on the context behind an HDC,
 * laying out text with pango. Text goes through MakeLayout: it cuts the text to what its box can
 * show, parses it as markup when asked, and ApplyStyle turns the DT_ flags into layout settings;
 * ShowLayout then places and clips it in the rectangle. All layouts share one pango context with
 * grey antialiasing and slight hinting, and take their font from the paint manager or a fallback.
 * Each drawing call saves and restores the cairo state, so source, line width and clip do not
 * outlast it.
 */
#include "platform/duilib/ui_render.h"

#include <pango/pangocairo.h>

#include <wchar.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/duilib/ui_html_text.h"
#include "platform/duilib/ui_text.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// opaque ignores the alpha byte, as text drawing asks: 0x00FF0000 draws as opaque text, while
// DrawColor, which does not, draws nothing for it.
void SetSourceArgb(cairo_t* cr, DWORD color, bool opaque) {
    double a = opaque ? 1.0 : ((color >> 24) & 0xFF) / 255.0;
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, a);
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Made on first use and kept for the program's life; the font options set here hold for every
// layout.
PangoContext* SharedContext() {
    static PangoContext* context = nullptr;
    if (!context) {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        CairoFontOptionsPtr options(cairo_font_options_create());
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(context, options.get());
    }
    return context;
}

// height <= 0: no height known (the text takes what it needs).
void ApplyStyle(PangoLayout* layout, UINT style, int width, int height) {
    // In single-paragraph mode pango shows line breaks as glyphs instead of starting new lines.
    bool single = (style & DT_SINGLELINE) != 0;
    pango_layout_set_single_paragraph_mode(layout, single);
    // With no width (0 or less) the layout stays unbounded: no wrapping and no ellipsis.
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        if (style & DT_END_ELLIPSIS) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        if (!single && (style & DT_WORDBREAK)) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            // Without a height pango ellipsises each paragraph to one line;
            // with it the text wraps to the lines that fit and the last of
            // them ends in the ellipsis.
            if ((style & DT_END_ELLIPSIS) && height > 0) {
                pango_layout_set_height(layout, height * PANGO_SCALE);
            }
        } else if (!(style & DT_END_ELLIPSIS)) {
            // Neither wrapping nor ellipsis wanted: the width is dropped again, so pango neither
            // wraps nor aligns within it and ShowLayout aligns the text by hand.
            pango_layout_set_width(layout, -1);
        }
    }
    if (style & DT_CENTER) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    } else if (style & DT_RIGHT) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
}

// Draws the layout into rc with the vertical alignment of the style.
void ShowLayout(cairo_t* cr, PangoLayout* layout, const RECT& rc, UINT style) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double x = rc.left;
    double y = rc.top;
    if (pango_layout_get_width(layout) < 0) {
        // Unbounded width: align by hand.
        if (style & DT_CENTER)
            x = rc.left + (Width(rc) - w) / 2.0;
        else if (style & DT_RIGHT)
            x = rc.right - w;
    }
    // Vertical placement is only done here: with DT_VCENTER a 20-pixel-high layout in a 30-pixel
    // rectangle starts 5 pixels down.
    if (style & DT_VCENTER)
        y = rc.top + (Height(rc) - h) / 2.0;
    else if (style & DT_BOTTOM)
        y = rc.bottom - h;
    cairo_save(cr);
    cairo_rectangle(cr, rc.left, rc.top, Width(rc), Height(rc));
    // The clip keeps text taller or wider than rc, such as unwrapped lines, from drawing outside
    // it.
    cairo_clip(cr);
    // Rounded down to whole pixels: a centred start of 5.5 draws at 5.
    cairo_move_to(cr, std::floor(x), std::floor(y));
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

using LayoutPtr = glib::GObjectPtr<PangoLayout>;

// The most characters a box of width x height pixels can show: no glyph of
// a readable font is narrower than 2 pixels, no line lower than 8. Text,
// plain or marked up, is cut there, so a text costs no more than its
// control can show, however long it came. Without a width or a height the
// bound of a whole text holds.
size_t ShowableChars(int width, int height) {
    if (width <= 0 || height <= 0) {
        return kMaxHtmlTextChars;
    }
    // A 100 x 20 box allows 51 characters a line on 3 lines, 153 in all, unless kMaxHtmlTextChars
    // is smaller; the +1 counts a part-shown glyph or line.
    const size_t per_line = static_cast<size_t>(width) / 2 + 1;
    const size_t lines = static_cast<size_t>(height) / 8 + 1;
    return std::min(kMaxHtmlTextChars, per_line * lines);
}

// The first `most` characters of text at most, found without reading
// further: a control drawn again and again never walks a whole long text.
std::wstring_view Leading(LPCTSTR text, size_t most) {
    // wcsnlen stops at the first NUL or after most characters, so the text needs a NUL within its
    // buffer or at least most characters.
    return std::wstring_view(text, ::wcsnlen(text, most));
}

// The layout of a text in the font and style, in a box of width x height
// (0 for either: not bounded that way); marked up when parsed is given
// (which then holds the links).
LayoutPtr MakeLayout(CPaintManagerUI* pm, LPCTSTR text, int font, UINT style, int width, int height,
                     HtmlText* parsed) {
    LayoutPtr layout = LayoutPtr::Adopt(pango_layout_new(SharedContext()));
    pango_layout_set_font_description(layout.get(), FontDescriptionOf(pm, font));
    if (parsed) {
        DWORD link = pm ? pm->GetDefaultLinkFontColor() : 0xFF0000FF;
        // One character more than the parser reads tells it the source
        // went on.
        *parsed = ParseHtmlText(pm, Leading(text, kMaxHtmlSourceChars + 1), link,
                                ShowableChars(width, height));
        // The parser already cut its output to the count the box can show, and the attributes are
        // indexed into this text.
        pango_layout_set_text(layout.get(), parsed->text.c_str(),
                              static_cast<int>(parsed->text.size()));
        pango_layout_set_attributes(layout.get(), parsed->attrs.get());
    } else {
        // Plain text is cut before conversion, so converting costs no more than what can be shown.
        std::string utf8 = win::utf8::Encode(Leading(text, ShowableChars(width, height)));
        pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    }
    // Applied after the text is set; a height of 0 means no vertical bound for wrapped ellipsis.
    ApplyStyle(layout.get(), style, width, height);
    return layout;
}

}  // namespace

const PangoFontDescription* FontDescriptionOf(CPaintManagerUI* pm, int font) {
    TFontInfo* info = pm ? pm->GetFontInfo(font) : nullptr;
    if (info && info->desc)
        return info->desc.get();
    // A null manager or a font it does not know gets this description, built once; its size is
    // then set to an absolute 12 pixels, replacing the 9 points written in the string.
    static PangoFontDescription* fallback = pango_font_description_from_string(
        "Microsoft YaHei,WenQuanYi Zen Hei,Noto Sans CJK SC,sans-serif 9");
    static bool sized = false;
    if (!sized) {
        pango_font_description_set_absolute_size(fallback, 12 * PANGO_SCALE);
        sized = true;
    }
    return fallback;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    cairo_t* cr = win::GetCairo(hDC);
    // No cairo context behind the handle, or a colour with alpha 0: nothing is drawn.
    if (!cr || (color & 0xFF000000u) == 0)
        return;
    cairo_save(cr);
    SetSourceArgb(cr, color, false);
    cairo_rectangle(cr, rc.left, rc.top, Width(rc), Height(rc));
    cairo_fill(cr);
    cairo_restore(cr);
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond,
                                 bool bVertical, int) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr)
        return;
    // Vertical runs from rc.top to rc.bottom, otherwise from rc.left to rc.right, dwFirst at the
    // start and dwSecond at the end; the last parameter is not used.
    CairoPatternPtr gradient(bVertical ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                       : cairo_pattern_create_linear(rc.left, 0, rc.right, 0));
    cairo_pattern_t* p = gradient.get();
    // Unlike SetSourceArgb, each stop takes the alpha from its colour.
    auto stop = [&](double at, DWORD c) {
        cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0,
                                          ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                          ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, dwFirst);
    stop(1, dwSecond);
    cairo_save(cr);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, rc.left, rc.top, Width(rc), Height(rc));
    cairo_fill(cr);
    cairo_restore(cr);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || (dwPenColor & 0xFF000000u) == 0)
        return;
    cairo_save(cr);
    SetSourceArgb(cr, dwPenColor, false);
    cairo_set_line_width(cr, nSize);
    // An odd width is shifted half a pixel so a 1-pixel line fills one pixel row or column instead
    // of half-covering two.
    double off = (nSize % 2) ? 0.5 : 0;
    cairo_move_to(cr, rc.left + off, rc.top + off);
    // The line goes from the top-left to the bottom-right corner of rc, so a horizontal line has
    // top equal to bottom.
    cairo_line_to(cr, rc.right + off, rc.bottom + off);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || nSize <= 0 || (dwPenColor & 0xFF000000u) == 0)
        return;
    cairo_save(cr);
    SetSourceArgb(cr, dwPenColor, false);
    cairo_set_line_width(cr, nSize);
    // The stroke is centred on the path, so the path is inset by half the pen: nSize 2 on a 10 x
    // 10 rc puts the path at 1..9 and the outline on pixels 0 to 9, inside rc.
    double half = nSize / 2.0;
    cairo_rectangle(cr, rc.left + half, rc.top + half, Width(rc) - nSize, Height(rc) - nSize);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void AppendRoundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx,
                         double ry) {
    // A control laid out with no room has no corners to round; scaling by a
    // zero radius would put the whole drawing context into an error state.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, std::max(w, 0.0), std::max(h, 0.0));
        return;
    }
    // Drawn as arcs of a unit circle in a space scaled by the radii.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    // In the scaled space each corner is a unit circle whose centre sits one unit in from both
    // sides; the arcs go top-right, bottom-right, bottom-left, top-left.
    double W = w / rx, H = h / ry;
    cairo_arc(cr, W - 1, 1, 1, -G_PI / 2, 0);
    cairo_arc(cr, W - 1, H - 1, 1, 0, G_PI / 2);
    cairo_arc(cr, 1, H - 1, 1, G_PI / 2, G_PI);
    cairo_arc(cr, 1, 1, 1, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    // Restoring undoes the scale for the stroke; the path already added keeps the shape it was
    // built with.
    cairo_restore(cr);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int nSize,
                                  DWORD dwPenColor) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || nSize <= 0 || (dwPenColor & 0xFF000000u) == 0)
        return;
    double half = nSize / 2.0;
    double x = rc.left + half, y = rc.top + half, w = Width(rc) - nSize, h = Height(rc) - nSize;
    // Radii are half the corner size given, capped at half the inset box so opposite corners never
    // overlap: width 20 on a box 12 wide after the inset gives rx 6.
    double rx = std::min(width / 2.0, w / 2), ry = std::min(height / 2.0, h / 2);
    cairo_save(cr);
    SetSourceArgb(cr, dwPenColor, false);
    cairo_set_line_width(cr, nSize);
    // Clears any current path so only this outline is stroked.
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
    } else {
        AppendRoundRectPath(cr, x, y, w, h, rx, ry);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

PangoLayout* CRenderEngine::CreateTextLayout(CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                             UINT uStyle, int width, bool html) {
    HtmlText parsed;
    // The parse result is dropped; the layout is handed to the caller with its reference, bounded
    // only by width.
    return MakeLayout(pManager, pstrText ? pstrText : L"", iFont, uStyle, width, 0,
                      html ? &parsed : nullptr)
        .release();
}

PangoLayout* CRenderEngine::CreateTextLayout(CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                             UINT uStyle, const RECT& rc, bool html) {
    HtmlText parsed;
    return MakeLayout(pManager, pstrText ? pstrText : L"", iFont, uStyle, Width(rc), Height(rc),
                      html ? &parsed : nullptr)
        .release();
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                             DWORD dwTextColor, int iFont, UINT uStyle) {
    if (!pstrText)
        return;
    LayoutPtr layout =
        MakeLayout(pManager, pstrText, iFont, uStyle, Width(rc), Height(rc), nullptr);
    // DT_CALCRECT only measures: rc gets the laid-out size from its top-left corner, with the
    // width of rc still bounding wrapping, and nothing is drawn.
    if (uStyle & DT_CALCRECT) {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout.get(), &w, &h);
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
        return;
    }
    cairo_t* cr = win::GetCairo(hDC);
    if (cr && *pstrText) {
        cairo_save(cr);
        SetSourceArgb(cr, dwTextColor, true);
        ShowLayout(cr, layout.get(), rc, uStyle);
        cairo_restore(cr);
    }
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                                 DWORD dwTextColor, RECT* prcLinks, CDuiString* sLinks,
                                 int& nLinkRects, UINT uStyle) {
    // nLinkRects comes in as the room in prcLinks and sLinks and goes out as the count filled, 0
    // for a null text.
    int capacity = nLinkRects;
    nLinkRects = 0;
    if (!pstrText)
        return;
    HtmlText parsed;
    LayoutPtr layout = MakeLayout(pManager, pstrText, -1, uStyle, Width(rc), Height(rc), &parsed);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    if (uStyle & DT_CALCRECT) {
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
        return;
    }
    // The same vertical placement as ShowLayout, so link rectangles line up with the drawn text.
    double y0 = rc.top;
    if (uStyle & DT_VCENTER)
        y0 = rc.top + (Height(rc) - h) / 2.0;
    else if (uStyle & DT_BOTTOM)
        y0 = rc.bottom - h;
    // Stops when the caller's arrays are full; further links get no rectangle.
    for (size_t i = 0; i < parsed.link_spans.size() && nLinkRects < capacity; ++i) {
        PangoRectangle a, b;
        // A link's box spans its first and last characters (the end is exclusive, hence - 1, kept
        // at first for an empty span); a link wrapped over two lines gets one box around both
        // ends.
        pango_layout_index_to_pos(layout.get(), parsed.link_spans[i].first, &a);
        pango_layout_index_to_pos(
            layout.get(), std::max(parsed.link_spans[i].first, parsed.link_spans[i].second - 1),
            &b);
        int left = std::min(a.x, b.x) / PANGO_SCALE;
        int right = std::max(a.x, b.x + b.width) / PANGO_SCALE;
        int top = std::min(a.y, b.y) / PANGO_SCALE;
        int bottom = std::max(a.y + a.height, b.y + b.height) / PANGO_SCALE;
        if (prcLinks) {
            prcLinks[nLinkRects] = RECT{rc.left + left, static_cast<LONG>(y0) + top,
                                        rc.left + right, static_cast<LONG>(y0) + bottom};
        }
        // links and link_spans are read at the same index.
        if (sLinks)
            sLinks[nLinkRects] = parsed.links[i];
        ++nLinkRects;
    }
    cairo_t* cr = win::GetCairo(hDC);
    if (cr) {
        cairo_save(cr);
        SetSourceArgb(cr, dwTextColor, true);
        ShowLayout(cr, layout.get(), rc, uStyle);
        cairo_restore(cr);
    }
}

SIZE CRenderEngine::GetTextSize(HDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                UINT uStyle) {
    // Measured with no width, so nothing wraps or ellipsises and only kMaxHtmlTextChars cuts the
    // text; the HDC is not used.
    LayoutPtr layout = MakeLayout(pManager, pstrText ? pstrText : L"", iFont,
                                  uStyle & ~DT_END_ELLIPSIS, 0, 0, nullptr);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    return SIZE{w, h};
}

}  // namespace DuiLib

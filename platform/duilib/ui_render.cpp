#include "platform/duilib/ui_render.h"
#include "platform/duilib/ui_text.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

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

// A pixbuf as a premultiplied ARGB surface; pixels of the mask colour become
// transparent.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pixbuf, DWORD mask) {
    int w = gdk_pixbuf_get_width(pixbuf);
    int h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    int dst_stride = cairo_image_surface_get_stride(surface);
    bool use_mask = (mask & 0xFF000000u) != 0;
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + y * src_stride;
        auto* d = reinterpret_cast<uint32_t*>(dst + y * dst_stride);
        for (int x = 0; x < w; ++x, s += channels) {
            uint32_t r = s[0], g = s[1], b = s[2];
            uint32_t a = channels == 4 ? s[3] : 255;
            if (use_mask && ((r << 16) | (g << 8) | b) == (mask & 0x00FFFFFFu)) {
                a = 0;
            }
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Frame delays of a GIF file in hundredths of a second, in file order; empty
// when the file is not a readable GIF.
std::vector<int> ScanGifDelays(const std::string& bytes) {
    std::vector<int> delays;
    auto at = [&](size_t i) -> int {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    if (bytes.size() < 13 || bytes.compare(0, 3, "GIF") != 0) {
        return delays;
    }
    size_t pos = 13;
    int packed = at(10);
    if (packed & 0x80) {
        pos += 3u * (1u << ((packed & 7) + 1));
    }
    int pending_delay = 0;
    auto skip_blocks = [&]() -> bool {
        while (true) {
            int n = at(pos);
            if (n < 0)
                return false;
            ++pos;
            if (n == 0)
                return true;
            pos += static_cast<size_t>(n);
        }
    };
    while (pos < bytes.size()) {
        int kind = at(pos++);
        if (kind == 0x21) {
            int label = at(pos++);
            if (label == 0xF9 && at(pos) >= 4) {
                pending_delay = at(pos + 2) | (at(pos + 3) << 8);
            }
            if (!skip_blocks())
                break;
        } else if (kind == 0x2C) {
            if (pos + 9 > bytes.size())
                break;
            int image_packed = at(pos + 8);
            pos += 9;
            if (image_packed & 0x80) {
                pos += 3u * (1u << ((image_packed & 7) + 1));
            }
            ++pos;  // LZW minimum code size
            if (!skip_blocks())
                break;
            delays.push_back(pending_delay);
            pending_delay = 0;
        } else {
            break;  // trailer or damage
        }
    }
    return delays;
}

PangoContext* SharedContext() {
    static PangoContext* context = nullptr;
    if (!context) {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    return context;
}

PangoFontDescription* FontOf(CPaintManagerUI* pm, int font) {
    TFontInfo* info = pm ? pm->GetFontInfo(font) : nullptr;
    if (info && info->desc) {
        return info->desc;
    }
    static PangoFontDescription* fallback = pango_font_description_from_string(
        "Microsoft YaHei,WenQuanYi Zen Hei,Noto Sans CJK SC,sans-serif 9");
    static bool sized = false;
    if (!sized) {
        pango_font_description_set_absolute_size(fallback, 12 * PANGO_SCALE);
        sized = true;
    }
    return fallback;
}

// Mark-up taken apart into plain text and pango attributes.
struct HtmlText {
    std::string text;
    PangoAttrList* attrs = nullptr;
    std::vector<std::pair<int, int>> link_spans;  // byte ranges
    std::vector<CDuiString> links;
};

void AddAttr(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

HtmlText ParseHtml(CPaintManagerUI* pm, const std::wstring& src, DWORD link_color) {
    HtmlText out;
    out.attrs = pango_attr_list_new();
    struct Open {
        wchar_t tag;
        size_t start;
        DWORD color;
        int font;
        CDuiString link;
    };
    std::vector<Open> stack;
    size_t i = 0;
    while (i < src.size()) {
        wchar_t c = src[i];
        if ((c == L'<' || c == L'{') && i + 1 < src.size()) {
            wchar_t close = c == L'<' ? L'>' : L'}';
            size_t end = src.find(close, i + 1);
            if (end != std::wstring::npos) {
                std::wstring tag = src.substr(i + 1, end - i - 1);
                bool closing = !tag.empty() && tag[0] == L'/';
                std::wstring name = closing ? tag.substr(1) : tag;
                wchar_t key = name.empty() ? 0 : name[0];
                std::wstring arg = name.size() > 1 ? name.substr(1) : L"";
                while (!arg.empty() && arg[0] == L' ') arg.erase(0, 1);
                bool known = key && std::wcschr(L"bciufanpsxr", key) &&
                             (name.size() == 1 || name[1] == L' ');
                if (known) {
                    i = end + 1;
                    if (key == L'n' && !closing) {
                        out.text.push_back('\n');
                        continue;
                    }
                    if (key == L'p' && !closing) {
                        if (!out.text.empty())
                            out.text.push_back('\n');
                        continue;
                    }
                    if (key == L'x' && !closing) {
                        int n =
                            std::max(0, static_cast<int>(std::wcstol(arg.c_str(), nullptr, 10)));
                        out.text.append(static_cast<size_t>(std::max(1, n / 4)), ' ');
                        continue;
                    }
                    if (!closing) {
                        Open open{key, out.text.size(), 0, -1, L""};
                        if (key == L'c')
                            open.color = ParseColor(arg.c_str());
                        if (key == L'f')
                            open.font = static_cast<int>(std::wcstol(arg.c_str(), nullptr, 10));
                        if (key == L'a')
                            open.link = arg;
                        stack.push_back(open);
                        continue;
                    }
                    for (size_t k = stack.size(); k-- > 0;) {
                        if (stack[k].tag != key)
                            continue;
                        Open open = stack[k];
                        stack.erase(stack.begin() + static_cast<long>(k));
                        size_t s = open.start;
                        size_t e = out.text.size();
                        switch (key) {
                            case L'b':
                                AddAttr(out.attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD), s, e);
                                break;
                            case L'i':
                                AddAttr(out.attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), s, e);
                                break;
                            case L'u':
                                AddAttr(out.attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE),
                                        s, e);
                                break;
                            case L'c':
                                AddAttr(out.attrs,
                                        pango_attr_foreground_new(((open.color >> 16) & 0xFF) * 257,
                                                                  ((open.color >> 8) & 0xFF) * 257,
                                                                  (open.color & 0xFF) * 257),
                                        s, e);
                                break;
                            case L'f':
                                AddAttr(out.attrs, pango_attr_font_desc_new(FontOf(pm, open.font)),
                                        s, e);
                                break;
                            case L'a':
                                AddAttr(out.attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE),
                                        s, e);
                                AddAttr(out.attrs,
                                        pango_attr_foreground_new(((link_color >> 16) & 0xFF) * 257,
                                                                  ((link_color >> 8) & 0xFF) * 257,
                                                                  (link_color & 0xFF) * 257),
                                        s, e);
                                out.link_spans.emplace_back(static_cast<int>(s),
                                                            static_cast<int>(e));
                                out.links.push_back(open.link);
                                break;
                            default:
                                break;
                        }
                        break;
                    }
                    continue;
                }
            }
        }
        char buf[6];
        int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
        out.text.append(buf, static_cast<size_t>(n));
        ++i;
    }
    return out;
}

void ApplyStyle(PangoLayout* layout, UINT style, int width) {
    bool single = (style & DT_SINGLELINE) != 0;
    pango_layout_set_single_paragraph_mode(layout, single);
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        if (style & DT_END_ELLIPSIS) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        if (!single && (style & DT_WORDBREAK)) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else if (!(style & DT_END_ELLIPSIS)) {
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
    if (style & DT_VCENTER)
        y = rc.top + (Height(rc) - h) / 2.0;
    else if (style & DT_BOTTOM)
        y = rc.bottom - h;
    cairo_save(cr);
    cairo_rectangle(cr, rc.left, rc.top, Width(rc), Height(rc));
    cairo_clip(cr);
    cairo_move_to(cr, std::floor(x), std::floor(y));
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

}  // namespace

bool ParseDrawInfo(LPCTSTR pStrImage, TDrawInfo* info) {
    *info = TDrawInfo();
    if (!pStrImage)
        return false;
    std::wstring s = pStrImage;
    if (s.find(L'=') == std::wstring::npos) {
        info->sFile = s;
        return !s.empty();
    }
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
        size_t eq = s.find(L'=', i);
        if (eq == std::wstring::npos)
            break;
        std::wstring key = s.substr(i, eq - i);
        while (!key.empty() && key.back() == L' ') key.pop_back();
        i = eq + 1;
        while (i < s.size() && s[i] == L' ') ++i;
        if (i >= s.size() || (s[i] != L'\'' && s[i] != L'"'))
            break;
        wchar_t quote = s[i++];
        size_t close = s.find(quote, i);
        if (close == std::wstring::npos)
            break;
        std::wstring value = s.substr(i, close - i);
        i = close + 1;
        if (key == L"file") {
            info->sFile = value;
        } else if (key == L"res") {
            info->sFile = CPaintManagerUI::GetResourceFile(
                static_cast<UINT>(std::wcstoul(value.c_str(), nullptr, 10)));
        } else if (key == L"restype") {
            info->sResType = value;
        } else if (key == L"source") {
            info->rcSource = ParseRect(value.c_str());
            info->bHasSource = true;
        } else if (key == L"dest") {
            info->rcDest = ParseRect(value.c_str());
            info->bHasDest = true;
        } else if (key == L"corner") {
            info->rcCorner = ParseRect(value.c_str());
        } else if (key == L"mask") {
            info->dwMask = ParseColor(value.c_str());
        } else if (key == L"fade") {
            info->uFade = static_cast<BYTE>(
                std::clamp(static_cast<int>(std::wcstol(value.c_str(), nullptr, 10)), 0, 255));
        } else if (key == L"hole") {
            info->bHole = value == L"true";
        } else if (key == L"xtiled") {
            info->bTiledX = value == L"true";
        } else if (key == L"ytiled") {
            info->bTiledY = value == L"true";
        }
    }
    return !info->sFile.empty();
}

CGifHandler::~CGifHandler() {
    for (auto& frame : m_frames) {
        if (frame.hBitmap)
            cairo_surface_destroy(frame.hBitmap);
    }
}

TGifFrame* CGifHandler::GetCurrentFrame() {
    if (m_frames.empty())
        return nullptr;
    return &m_frames[static_cast<size_t>(m_nCurrentFrame)];
}

TGifFrame* CGifHandler::GetNextFrameInfo() {
    if (m_frames.empty())
        return nullptr;
    TGifFrame* frame = &m_frames[static_cast<size_t>(m_nCurrentFrame)];
    m_nCurrentFrame = (m_nCurrentFrame + 1) % static_cast<int>(m_frames.size());
    return frame;
}

void CGifHandler::AddFrame(HBITMAP bitmap, int width, int height, int delay_ms, bool alpha) {
    m_frames.push_back(TGifFrame{bitmap, width, height, delay_ms, alpha});
}

HBITMAP CRenderEngine::LoadImage(LPCTSTR bitmap, LPCTSTR, DWORD mask) {
    CDuiString path = CPaintManagerUI::FindResourceFile(bitmap);
    if (path.empty())
        return nullptr;
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(ToUtf8(path).c_str(), &error);
    if (!pixbuf) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    cairo_surface_t* surface = SurfaceFromPixbuf(pixbuf, mask);
    g_object_unref(pixbuf);
    return surface;
}

TImageInfo* CRenderEngine::LoadImageInfo(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    HBITMAP surface = LoadImage(bitmap, type, mask);
    if (!surface)
        return nullptr;
    auto* info = new TImageInfo();
    info->hBitmap = surface;
    info->nX = cairo_image_surface_get_width(surface);
    info->nY = cairo_image_surface_get_height(surface);
    info->alphaChannel = true;
    info->sResType = type ? type : L"";
    info->dwMask = mask;
    return info;
}

void CRenderEngine::FreeImage(TImageInfo* bitmap) {
    delete bitmap;
}

CGifHandler* CRenderEngine::LoadGif(LPCTSTR bitmap, LPCTSTR, DWORD mask) {
    CDuiString path = CPaintManagerUI::FindResourceFile(bitmap);
    if (path.empty())
        return nullptr;
    std::string file = ToUtf8(path);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> delays = ScanGifDelays(bytes);

    GError* error = nullptr;
    GdkPixbufAnimation* anim = gdk_pixbuf_animation_new_from_file(file.c_str(), &error);
    if (!anim) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    auto* gif = new CGifHandler();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal now{0, 0};
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(anim, &now);
    size_t count = delays.empty() ? 1 : delays.size();
    for (size_t i = 0; i < count && i < 4096; ++i) {
        GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
        if (!frame)
            break;
        HBITMAP surface = SurfaceFromPixbuf(frame, mask);
        if (!surface)
            break;
        // A delay under 20 ms is shown by no display and would spin the
        // timer; like browsers, such frames last 100 ms.
        int delay = i < delays.size() ? delays[i] * 10 : 100;
        if (delay < 20)
            delay = 100;
        gif->AddFrame(surface, gdk_pixbuf_get_width(frame), gdk_pixbuf_get_height(frame), delay,
                      true);
        int step = gdk_pixbuf_animation_iter_get_delay_time(iter);
        if (step < 0)
            break;  // a still picture
        g_time_val_add(&now, static_cast<glong>(step) * 1000);
        gdk_pixbuf_animation_iter_advance(iter, &now);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(iter);
    g_object_unref(anim);
    if (gif->GetFrameCount() == 0) {
        delete gif;
        return nullptr;
    }
    return gif;
}

void CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint,
                              const RECT& rcBmpPart, const RECT& rcCorners, bool, BYTE uFade,
                              bool hole, bool xtiled, bool ytiled) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || !hBitmap || uFade == 0)
        return;
    RECT clip;
    if (!win::IntersectRect(&clip, &rc, &rcPaint))
        return;
    double alpha = uFade / 255.0;
    auto part = [&](RECT dst, RECT src, bool tile_x, bool tile_y) {
        if (Width(dst) <= 0 || Height(dst) <= 0 || Width(src) <= 0 || Height(src) <= 0)
            return;
        cairo_surface_t* sub =
            cairo_surface_create_for_rectangle(hBitmap, src.left, src.top, Width(src), Height(src));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
        cairo_pattern_set_extend(pattern,
                                 (tile_x || tile_y) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        double sx = tile_x ? 1.0 : static_cast<double>(Width(src)) / Width(dst);
        double sy = tile_y ? 1.0 : static_cast<double>(Height(src)) / Height(dst);
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, sx, sy);
        cairo_matrix_translate(&matrix, -dst.left, -dst.top);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(
            pattern, (sx == 1.0 && sy == 1.0) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_save(cr);
        cairo_rectangle(cr, clip.left, clip.top, Width(clip), Height(clip));
        cairo_clip(cr);
        cairo_rectangle(cr, dst.left, dst.top, Width(dst), Height(dst));
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(sub);
    };
    const RECT& c = rcCorners;
    const RECT& s = rcBmpPart;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        if (!hole)
            part(rc, s, xtiled, ytiled);
        return;
    }
    // Nine parts: corners keep their size, edges stretch along, the middle
    // stretches (or tiles) both ways.
    LONG dl = rc.left + c.left, dt = rc.top + c.top, dr = rc.right - c.right,
         db = rc.bottom - c.bottom;
    LONG sl = s.left + c.left, st = s.top + c.top, sr = s.right - c.right, sb = s.bottom - c.bottom;
    if (!hole)
        part(RECT{dl, dt, dr, db}, RECT{sl, st, sr, sb}, xtiled, ytiled);
    part(RECT{rc.left, rc.top, dl, dt}, RECT{s.left, s.top, sl, st}, false, false);
    part(RECT{dl, rc.top, dr, dt}, RECT{sl, s.top, sr, st}, xtiled, false);
    part(RECT{dr, rc.top, rc.right, dt}, RECT{sr, s.top, s.right, st}, false, false);
    part(RECT{rc.left, dt, dl, db}, RECT{s.left, st, sl, sb}, false, ytiled);
    part(RECT{dr, dt, rc.right, db}, RECT{sr, st, s.right, sb}, false, ytiled);
    part(RECT{rc.left, db, dl, rc.bottom}, RECT{s.left, sb, sl, s.bottom}, false, false);
    part(RECT{dl, db, dr, rc.bottom}, RECT{sl, sb, sr, s.bottom}, xtiled, false);
    part(RECT{dr, db, rc.right, rc.bottom}, RECT{sr, sb, s.right, s.bottom}, false, false);
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                    const RECT& rcPaint, LPCTSTR pStrImage, LPCTSTR pStrModify) {
    if (!pManager || !pStrImage || !*pStrImage)
        return false;
    TDrawInfo info;
    if (!ParseDrawInfo(pStrImage, &info))
        return false;
    if (pStrModify && *pStrModify) {
        TDrawInfo modify;
        std::wstring combined = std::wstring(L"file='") + info.sFile + L"' " + pStrModify;
        ParseDrawInfo(combined.c_str(), &modify);
        if (modify.bHasDest) {
            info.rcDest = modify.rcDest;
            info.bHasDest = true;
        }
        if (modify.bHasSource) {
            info.rcSource = modify.rcSource;
            info.bHasSource = true;
        }
    }
    const TImageInfo* image =
        pManager->GetImageEx(info.sFile.c_str(), info.sResType.c_str(), info.dwMask);
    if (!image)
        return false;
    RECT dest = rcItem;
    if (info.bHasDest) {
        dest.left = rcItem.left + info.rcDest.left;
        dest.top = rcItem.top + info.rcDest.top;
        dest.right = rcItem.left + info.rcDest.right;
        dest.bottom = rcItem.top + info.rcDest.bottom;
        dest.right = std::min(dest.right, rcItem.right);
        dest.bottom = std::min(dest.bottom, rcItem.bottom);
    }
    RECT source{0, 0, image->nX, image->nY};
    if (info.bHasSource) {
        source = info.rcSource;
        source.right = std::min(source.right, static_cast<LONG>(image->nX));
        source.bottom = std::min(source.bottom, static_cast<LONG>(image->nY));
    }
    RECT clip;
    if (!win::IntersectRect(&clip, &dest, &rcPaint))
        return true;
    DrawImage(hDC, image->hBitmap, dest, rcPaint, source, info.rcCorner, image->alphaChannel,
              info.uFade, info.bHole, info.bTiledX, info.bTiledY);
    return true;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    cairo_t* cr = win::GetCairo(hDC);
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
    cairo_pattern_t* p = bVertical ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                   : cairo_pattern_create_linear(rc.left, 0, rc.right, 0);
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
    cairo_pattern_destroy(p);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || (dwPenColor & 0xFF000000u) == 0)
        return;
    cairo_save(cr);
    SetSourceArgb(cr, dwPenColor, false);
    cairo_set_line_width(cr, nSize);
    double off = (nSize % 2) ? 0.5 : 0;
    cairo_move_to(cr, rc.left + off, rc.top + off);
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
    double W = w / rx, H = h / ry;
    cairo_arc(cr, W - 1, 1, 1, -G_PI / 2, 0);
    cairo_arc(cr, W - 1, H - 1, 1, 0, G_PI / 2);
    cairo_arc(cr, 1, H - 1, 1, G_PI / 2, G_PI);
    cairo_arc(cr, 1, 1, 1, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int nSize,
                                  DWORD dwPenColor) {
    cairo_t* cr = win::GetCairo(hDC);
    if (!cr || nSize <= 0 || (dwPenColor & 0xFF000000u) == 0)
        return;
    double half = nSize / 2.0;
    double x = rc.left + half, y = rc.top + half, w = Width(rc) - nSize, h = Height(rc) - nSize;
    double rx = std::min(width / 2.0, w / 2), ry = std::min(height / 2.0, h / 2);
    cairo_save(cr);
    SetSourceArgb(cr, dwPenColor, false);
    cairo_set_line_width(cr, nSize);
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
    PangoLayout* layout = pango_layout_new(SharedContext());
    pango_layout_set_font_description(layout, FontOf(pManager, iFont));
    std::wstring text = pstrText ? pstrText : L"";
    if (html) {
        DWORD link = pManager ? pManager->GetDefaultLinkFontColor() : 0xFF0000FF;
        HtmlText parsed = ParseHtml(pManager, text, link);
        pango_layout_set_text(layout, parsed.text.c_str(), static_cast<int>(parsed.text.size()));
        pango_layout_set_attributes(layout, parsed.attrs);
        pango_attr_list_unref(parsed.attrs);
    } else {
        std::string utf8 = ToUtf8(text);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    }
    ApplyStyle(layout, uStyle, width);
    return layout;
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                             DWORD dwTextColor, int iFont, UINT uStyle) {
    if (!pstrText)
        return;
    PangoLayout* layout = CreateTextLayout(pManager, pstrText, iFont, uStyle, Width(rc), false);
    if (uStyle & DT_CALCRECT) {
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
        g_object_unref(layout);
        return;
    }
    cairo_t* cr = win::GetCairo(hDC);
    if (cr && *pstrText) {
        cairo_save(cr);
        SetSourceArgb(cr, dwTextColor, true);
        ShowLayout(cr, layout, rc, uStyle);
        cairo_restore(cr);
    }
    g_object_unref(layout);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                                 DWORD dwTextColor, RECT* prcLinks, CDuiString* sLinks,
                                 int& nLinkRects, UINT uStyle) {
    int capacity = nLinkRects;
    nLinkRects = 0;
    if (!pstrText)
        return;
    PangoLayout* layout = pango_layout_new(SharedContext());
    pango_layout_set_font_description(layout, FontOf(pManager, -1));
    DWORD link = pManager ? pManager->GetDefaultLinkFontColor() : 0xFF0000FF;
    HtmlText parsed = ParseHtml(pManager, pstrText, link);
    pango_layout_set_text(layout, parsed.text.c_str(), static_cast<int>(parsed.text.size()));
    pango_layout_set_attributes(layout, parsed.attrs);
    pango_attr_list_unref(parsed.attrs);
    ApplyStyle(layout, uStyle, Width(rc));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    if (uStyle & DT_CALCRECT) {
        rc.right = rc.left + w;
        rc.bottom = rc.top + h;
        g_object_unref(layout);
        return;
    }
    double y0 = rc.top;
    if (uStyle & DT_VCENTER)
        y0 = rc.top + (Height(rc) - h) / 2.0;
    else if (uStyle & DT_BOTTOM)
        y0 = rc.bottom - h;
    for (size_t i = 0; i < parsed.link_spans.size() && nLinkRects < capacity; ++i) {
        PangoRectangle a, b;
        pango_layout_index_to_pos(layout, parsed.link_spans[i].first, &a);
        pango_layout_index_to_pos(
            layout, std::max(parsed.link_spans[i].first, parsed.link_spans[i].second - 1), &b);
        int left = std::min(a.x, b.x) / PANGO_SCALE;
        int right = std::max(a.x, b.x + b.width) / PANGO_SCALE;
        int top = std::min(a.y, b.y) / PANGO_SCALE;
        int bottom = std::max(a.y + a.height, b.y + b.height) / PANGO_SCALE;
        if (prcLinks) {
            prcLinks[nLinkRects] = RECT{rc.left + left, static_cast<LONG>(y0) + top,
                                        rc.left + right, static_cast<LONG>(y0) + bottom};
        }
        if (sLinks)
            sLinks[nLinkRects] = parsed.links[i];
        ++nLinkRects;
    }
    cairo_t* cr = win::GetCairo(hDC);
    if (cr) {
        cairo_save(cr);
        SetSourceArgb(cr, dwTextColor, true);
        ShowLayout(cr, layout, rc, uStyle);
        cairo_restore(cr);
    }
    g_object_unref(layout);
}

SIZE CRenderEngine::GetTextSize(HDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                UINT uStyle) {
    PangoLayout* layout =
        CreateTextLayout(pManager, pstrText, iFont, uStyle & ~DT_END_ELLIPSIS, 0, false);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return SIZE{w, h};
}

}  // namespace DuiLib

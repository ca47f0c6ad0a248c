/*
 * Loads pictures from files into premultiplied cairo ARGB surfaces, reads "key='value'" picture
 * strings, and paints pictures whole, stretched, tiled or in nine parts. DrawImageString parses
 * the string with ParseDrawInfo and takes dest and source from an optional modify string. It then
 * gets the picture from the paint manager's GetImageEx, clamps the rectangles and hands the work
 * to DrawImage. LoadImage and LoadImageInfo decode with gdk-pixbuf and convert through
 * SurfaceFromPixbuf, which applies the mask colour. LoadGif reads one file two ways: ScanGifDelays
 * takes each frame's delay from the raw bytes, while gdk-pixbuf's animation iterator supplies the
 * frames, which CGifHandler then owns and cycles through.
 */
#include "platform/duilib/ui_render.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/duilib/ui_gif_delays.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_text.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/paint.h"

namespace DuiLib {

namespace {

// Can be negative for an inverted rectangle; the painting code checks for values at or below zero
// before using these.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// A pixbuf as a premultiplied ARGB surface; pixels of the mask colour become
// transparent.
CairoSurfacePtr SurfaceFromPixbuf(GdkPixbuf* pixbuf, DWORD mask) {
    int w = gdk_pixbuf_get_width(pixbuf);
    int h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
    // Rows are src_stride bytes apart, which may be more than w * channels, so each row start is
    // computed from the stride rather than by running on.
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // A surface that cannot be made returns null, which LoadImage and LoadGif treat as a failed
    // load.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Flush before writing straight into the pixel data, and mark dirty afterwards, so cairo sees
    // the direct writes.
    cairo_surface_flush(surface.get());
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    int dst_stride = cairo_image_surface_get_stride(surface.get());
    // The mask colour only applies when its top byte is nonzero; with a zero top byte no pixel is
    // keyed out.
    bool use_mask = (mask & 0xFF000000u) != 0;
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + y * src_stride;
        auto* d = reinterpret_cast<uint32_t*>(dst + y * dst_stride);
        for (int x = 0; x < w; ++x, s += channels) {
            // Reads the first three bytes as red, green and blue, and the fourth as alpha only for
            // four-channel pixbufs.
            uint32_t r = s[0], g = s[1], b = s[2];
            uint32_t a = channels == 4 ? s[3] : 255;
            if (use_mask && ((r << 16) | (g << 8) | b) == (mask & 0x00FFFFFFu)) {
                a = 0;
            }
            // Premultiplies as cairo's ARGB32 format requires: r=200 with a=128 gives 200*128/255
            // = 100 after integer division.
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace

// Walks the GIF block structure and returns one delay per image, in hundredths of a second, in
// file order; a truncated file yields the delays of the images that were read complete.
std::vector<int> ScanGifDelays(const std::string& bytes) {
    std::vector<int> delays;
    // Reads past the end return -1 instead of touching memory, so every length check below can
    // compare against a negative value.
    auto at = [&](size_t i) -> int {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    // 13 bytes are the header and the logical screen descriptor; the first block starts right
    // after them.
    if (bytes.size() < 13 || bytes.compare(0, 3, "GIF") != 0) {
        return delays;
    }
    size_t pos = 13;
    // Bit 0x80 of the packed byte means a global colour table follows, 3 * 2^(N+1) bytes long; N=7
    // gives 3*256 = 768 bytes to skip.
    int packed = at(10);
    if (packed & 0x80) {
        pos += 3u * (1u << ((packed & 7) + 1));
    }
    int pending_delay = 0;
    // Data sub-blocks are length-prefixed and end with a zero length; this returns false when the
    // bytes end before that terminator.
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
            // A file cut inside the block has no delay to read.
            if (label == 0xF9 && at(pos) >= 4 && pos + 3 < bytes.size()) {
                // Graphic control block: size byte, packed byte, then a little-endian delay; the
                // bytes 0x0A 0x00 give 10, which LoadGif turns into 100 ms.
                pending_delay = at(pos + 2) | (at(pos + 3) << 8);
            }
            if (!skip_blocks())
                break;
        } else if (kind == 0x2C) {
            // An image descriptor holds 9 bytes after its separator, with its packed byte last;
            // its local colour table is sized as the global one is.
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
            // Each image takes the delay of the latest control extension, then the pending value
            // resets, so an image with no extension records 0.
            delays.push_back(pending_delay);
            pending_delay = 0;
        } else {
            break;  // trailer or damage
        }
    }
    return delays;
}

namespace {

// One "key='value'" part of a picture string; false when the key is unknown
// or its value does not parse (the part then keeps its default).
bool SetDrawInfoPart(TDrawInfo* info, const std::wstring& key, LPCTSTR value) {
    if (key == L"file") {
        info->sFile = value;
    } else if (key == L"res") {
        // A resource number is turned into a file name by the paint manager; numbers below zero do
        // not parse.
        std::optional<int> id = ReadInt(value, 0, INT_MAX);
        if (!id)
            return false;
        info->sFile = CPaintManagerUI::GetResourceFile(static_cast<UINT>(*id));
    } else if (key == L"restype") {
        info->sResType = value;
    } else if (key == L"source" || key == L"dest" || key == L"corner") {
        // The three rectangle keys share one parse; on failure none of the fields changes.
        std::optional<RECT> rc = ReadRect(value);
        if (!rc)
            return false;
        if (key == L"source") {
            info->rcSource = *rc;
            // The flags, not the rectangle values, tell DrawImageString whether a source or dest
            // was given.
            info->bHasSource = true;
        } else if (key == L"dest") {
            info->rcDest = *rc;
            info->bHasDest = true;
        } else {
            info->rcCorner = *rc;
        }
    } else if (key == L"mask") {
        std::optional<DWORD> mask = ReadColor(value);
        if (!mask)
            return false;
        info->dwMask = *mask;
    } else if (key == L"fade") {
        std::optional<int> fade = ReadInt(value, 0, 255);
        if (!fade)
            return false;
        info->uFade = static_cast<BYTE>(*fade);
    } else if (key == L"hole" || key == L"xtiled" || key == L"ytiled") {
        // Only the exact word "true" turns a flag on; "TRUE" or "1" turn it off.
        bool on = std::wcscmp(value, L"true") == 0;
        (key == L"hole" ? info->bHole : key == L"xtiled" ? info->bTiledX : info->bTiledY) = on;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Fills info from a picture string; returns true when a file is named, and reports in clean
// whether every part parsed.
bool ParseDrawInfo(LPCTSTR pStrImage, TDrawInfo* info, bool* clean) {
    *info = TDrawInfo();
    bool ok = true;
    // clean is set before the null check, so a null string returns false with clean still true.
    if (clean)
        *clean = true;
    if (!pStrImage)
        return false;
    std::wstring s = pStrImage;
    // Without any '=' the whole string is the file name: "bk.png" gives sFile "bk.png", and an
    // empty string returns false.
    if (s.find(L'=') == std::wstring::npos) {
        info->sFile = s;
        return !s.empty();
    }
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
        if (i >= s.size())
            break;
        size_t eq = s.find(L'=', i);
        // Text after the last part that has no '=' stops the parse; parts already read are kept.
        if (eq == std::wstring::npos) {
            ok = false;
            break;
        }
        std::wstring key = s.substr(i, eq - i);
        while (!key.empty() && key.back() == L' ') key.pop_back();
        i = eq + 1;
        while (i < s.size() && s[i] == L' ') ++i;
        // The value must be quoted, and the same quote mark closes it, so the other kind may
        // appear inside; "file='a.png' fade='128'" gives sFile a.png and uFade 128.
        if (i >= s.size() || (s[i] != L'\'' && s[i] != L'"')) {
            ok = false;
            break;
        }
        wchar_t quote = s[i++];
        size_t close = s.find(quote, i);
        if (close == std::wstring::npos) {
            ok = false;
            break;
        }
        std::wstring value = s.substr(i, close - i);
        i = close + 1;
        // An unknown key or a bad value marks the string unclean but parsing goes on with the next
        // part.
        if (!SetDrawInfoPart(info, key, value.c_str()))
            ok = false;
    }
    if (clean)
        *clean = ok;
    return !info->sFile.empty();
}

// Frames own their surfaces from AddFrame onwards, so they are destroyed here.
CGifHandler::~CGifHandler() {
    for (auto& frame : m_frames) {
        if (frame.hBitmap)
            cairo_surface_destroy(frame.hBitmap);
    }
}

TGifFrame* CGifHandler::GetCurrentFrame() {
    if (m_frames.empty())
        return nullptr;
    // m_nCurrentFrame must be a valid index; GetNextFrameInfo keeps it one by wrapping modulo the
    // frame count.
    return &m_frames[static_cast<size_t>(m_nCurrentFrame)];
}

TGifFrame* CGifHandler::GetNextFrameInfo() {
    if (m_frames.empty())
        return nullptr;
    TGifFrame* frame = &m_frames[static_cast<size_t>(m_nCurrentFrame)];
    // Returns the current frame and then steps on: with 3 frames the index runs 0, 1, 2, 0.
    m_nCurrentFrame = (m_nCurrentFrame + 1) % static_cast<int>(m_frames.size());
    return frame;
}

void CGifHandler::AddFrame(HBITMAP bitmap, int width, int height, int delay_ms, bool alpha) {
    // The handler takes ownership of bitmap; its destructor destroys it.
    m_frames.push_back(TGifFrame{bitmap, width, height, delay_ms, alpha});
}

HBITMAP CRenderEngine::LoadImage(LPCTSTR bitmap, LPCTSTR, DWORD mask) {
    // The resource type argument is not used; the file is found by name alone.
    CDuiString path = CPaintManagerUI::FindResourceFile(bitmap);
    if (path.empty())
        return nullptr;
    glib::GErrorPtr error;
    auto pixbuf = glib::GObjectPtr<GdkPixbuf>::Adopt(
        gdk_pixbuf_new_from_file(ToUtf8(path).c_str(), glib::OutError(error)));
    if (!pixbuf)
        return nullptr;
    // The caller owns the returned surface; release hands it over from the smart pointer.
    return SurfaceFromPixbuf(pixbuf.get(), mask).release();
}

TImageInfo* CRenderEngine::LoadImageInfo(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    HBITMAP surface = LoadImage(bitmap, type, mask);
    if (!surface)
        return nullptr;
    auto info = std::make_unique<TImageInfo>();
    info->hBitmap = surface;
    info->nX = cairo_image_surface_get_width(surface);
    info->nY = cairo_image_surface_get_height(surface);
    // Always true, since SurfaceFromPixbuf always yields an ARGB surface.
    info->alphaChannel = true;
    info->sResType = type ? type : L"";
    info->dwMask = mask;
    return info.release();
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
    // The whole file is read for the delay scan; an unreadable file gives no bytes and no delays,
    // and the animation load then decides success.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> delays = ScanGifDelays(bytes);

    glib::GErrorPtr error;
    auto anim = glib::GObjectPtr<GdkPixbufAnimation>::Adopt(
        gdk_pixbuf_animation_new_from_file(file.c_str(), glib::OutError(error)));
    if (!anim)
        return nullptr;
    auto gif = std::make_unique<CGifHandler>();
    // The GTimeVal-based iterator API is deprecated, so its warnings are silenced only around this
    // use.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal now{0, 0};
    auto iter = glib::GObjectPtr<GdkPixbufAnimationIter>::Adopt(
        gdk_pixbuf_animation_get_iter(anim.get(), &now));
    // With no delays scanned only one frame is taken; the 4096 cap bounds the loop whatever the
    // scan reports.
    size_t count = delays.empty() ? 1 : delays.size();
    for (size_t i = 0; i < count && i < 4096; ++i) {
        GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter.get());
        if (!frame)
            break;
        HBITMAP surface = SurfaceFromPixbuf(frame, mask).release();
        if (!surface)
            break;
        // A delay under 20 ms is shown by no display and would spin the
        // timer; like browsers, such frames last 100 ms.
        int delay = i < delays.size() ? delays[i] * 10 : 100;
        // A stored delay of 0 gives 0 ms and becomes 100; a stored 5 gives 50 ms and is kept.
        if (delay < 20)
            delay = 100;
        gif->AddFrame(surface, gdk_pixbuf_get_width(frame), gdk_pixbuf_get_height(frame), delay,
                      true);
        // A negative delay means the frame shows for ever; otherwise it is in milliseconds and
        // g_time_val_add wants microseconds.
        int step = gdk_pixbuf_animation_iter_get_delay_time(iter.get());
        if (step < 0)
            break;  // a still picture
        g_time_val_add(&now, static_cast<glong>(step) * 1000);
        gdk_pixbuf_animation_iter_advance(iter.get(), &now);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (gif->GetFrameCount() == 0)
        return nullptr;
    return gif.release();
}

void CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint,
                              const RECT& rcBmpPart, const RECT& rcCorners, bool, BYTE uFade,
                              bool hole, bool xtiled, bool ytiled) {
    cairo_t* cr = win::GetCairo(hDC);
    // No cairo context, no bitmap or a fade of 0 means nothing is drawn.
    if (!cr || !hBitmap || uFade == 0)
        return;
    RECT clip;
    if (!win::IntersectRect(&clip, &rc, &rcPaint))
        return;
    double alpha = uFade / 255.0;
    // Draws the src region of the bitmap into dst, stretched or tiled, clipped to both clip and
    // dst.
    auto part = [&](RECT dst, RECT src, bool tile_x, bool tile_y) {
        if (Width(dst) <= 0 || Height(dst) <= 0 || Width(src) <= 0 || Height(src) <= 0)
            return;
        // A sub-surface limits the pattern to src, so repeat tiles only that region and pad never
        // reaches beyond it.
        CairoSurfacePtr sub(cairo_surface_create_for_rectangle(hBitmap, src.left, src.top,
                                                               Width(src), Height(src)));
        CairoPatternPtr owned(cairo_pattern_create_for_surface(sub.get()));
        cairo_pattern_t* pattern = owned.get();
        cairo_pattern_set_extend(pattern,
                                 (tile_x || tile_y) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        // The pattern matrix maps device space to picture space: a src 10 wide into a dst 40 wide
        // gives sx 0.25, so each source pixel covers 4 device pixels; tiling keeps 1:1 so the
        // region repeats.
        double sx = tile_x ? 1.0 : static_cast<double>(Width(src)) / Width(dst);
        double sy = tile_y ? 1.0 : static_cast<double>(Height(src)) / Height(dst);
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, sx, sy);
        // After the scale, the translation maps device point dst.left,dst.top to the pattern's
        // origin.
        cairo_matrix_translate(&matrix, -dst.left, -dst.top);
        cairo_pattern_set_matrix(pattern, &matrix);
        // Nearest filtering keeps pixels sharp at 1:1; scaled parts are smoothed.
        cairo_pattern_set_filter(
            pattern, (sx == 1.0 && sy == 1.0) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_save(cr);
        // Two clips intersect: the paint area and the part's own dst, so a repeated or padded
        // pattern cannot spill outside its part.
        cairo_rectangle(cr, clip.left, clip.top, Width(clip), Height(clip));
        cairo_clip(cr);
        cairo_rectangle(cr, dst.left, dst.top, Width(dst), Height(dst));
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        // uFade becomes the paint alpha: 255 is opaque, 128 is about half.
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    };
    const RECT& c = rcCorners;
    const RECT& s = rcBmpPart;
    // All-zero corners mean a single part; with hole set, nothing at all is drawn.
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
    // Corners use the same widths in source and dest, so they are drawn at 1:1; parts with zero
    // width or height are skipped inside part.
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
    // A string that names no file draws nothing and returns false.
    if (!ParseDrawInfo(pStrImage, &info))
        return false;
    // Only dest and source are taken from the modify string; its other keys are parsed and then
    // dropped.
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
    // dest is relative to rcItem, and only its right and bottom are clamped: rcItem
    // {100,100,200,150} with dest {10,10,50,80} gives {110,110,150,150}.
    if (info.bHasDest) {
        dest.left = rcItem.left + info.rcDest.left;
        dest.top = rcItem.top + info.rcDest.top;
        dest.right = rcItem.left + info.rcDest.right;
        dest.bottom = rcItem.top + info.rcDest.bottom;
        dest.right = std::min(dest.right, rcItem.right);
        dest.bottom = std::min(dest.bottom, rcItem.bottom);
    }
    // The default source is the whole picture; a given source is clamped to the picture's size.
    RECT source{0, 0, image->nX, image->nY};
    if (info.bHasSource) {
        source = info.rcSource;
        source.right = std::min(source.right, static_cast<LONG>(image->nX));
        source.bottom = std::min(source.bottom, static_cast<LONG>(image->nY));
    }
    RECT clip;
    // A dest outside the paint area still counts as success, with nothing drawn.
    if (!win::IntersectRect(&clip, &dest, &rcPaint))
        return true;
    DrawImage(hDC, image->hBitmap, dest, rcPaint, source, info.rcCorner, image->alphaChannel,
              info.uFade, info.bHole, info.bTiledX, info.bTiledY);
    return true;
}

}  // namespace DuiLib

#pragma once

// Drawing for the controls: colours, lines, pictures described by the skin's
// picture strings, plain and marked-up text. Everything draws with cairo into
// the window's WM_PAINT context; text is laid out with pango.

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <vector>

#include "platform/duilib/ui_manager.h"

namespace DuiLib {

// A picture string of a skin, taken apart: "file='a.png' source='0,0,10,10'
// dest='..' corner='..' mask='#FFFF00FF' fade='200' hole='false'
// xtiled='true' ytiled='true'", or "res='108' restype='png' ...", or a bare
// file name.
struct TDrawInfo {
    CDuiString sFile;
    CDuiString sResType;
    RECT rcSource{0, 0, 0, 0};
    RECT rcDest{0, 0, 0, 0};
    RECT rcCorner{0, 0, 0, 0};
    DWORD dwMask = 0;
    BYTE uFade = 255;
    bool bHole = false;
    bool bTiledX = false;
    bool bTiledY = false;
    bool bHasSource = false;
    bool bHasDest = false;
};
// False without a file to draw. clean, when given, tells whether every part
// was understood: an unknown key or a value that does not parse is left out.
bool ParseDrawInfo(LPCTSTR pStrImage, TDrawInfo* info, bool* clean = nullptr);

// Decoded frames of an animated GIF.
struct TGifFrame {
    HBITMAP hBitmap = nullptr;  // owned by the handler
    int nWidth = 0;
    int nHeight = 0;
    int nDelayMs = 100;
    bool bAlpha = true;
};

class CGifHandler {
public:
    CGifHandler() = default;
    ~CGifHandler();
    CGifHandler(const CGifHandler&) = delete;
    CGifHandler& operator=(const CGifHandler&) = delete;

    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // The frame at the current index, or null without frames.
    TGifFrame* GetCurrentFrame();
    // The current frame, then moves the index on (wrapping).
    TGifFrame* GetNextFrameInfo();
    int GetCurrentIndex() const { return m_nCurrentFrame; }
    void AddFrame(HBITMAP bitmap, int width, int height, int delay_ms, bool alpha);

private:
    std::vector<TGifFrame> m_frames;
    int m_nCurrentFrame = 0;
};

class CRenderEngine {
public:
    static HBITMAP LoadImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    static TImageInfo* LoadImageInfo(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    // Reads an animated GIF from the resource folder. A frame delay of 0
    // (or below 20 ms, which no display shows) counts as 100 ms.
    static CGifHandler* LoadGif(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    static void FreeImage(TImageInfo* bitmap);

    static void DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint,
                          const RECT& rcBmpPart, const RECT& rcCorners, bool alphaChannel,
                          BYTE uFade = 255, bool hole = false, bool xtiled = false,
                          bool ytiled = false);
    // Draws a picture string into rcItem; false when its picture cannot be read.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                const RECT& rcPaint, LPCTSTR pStrImage,
                                LPCTSTR pStrModify = nullptr);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical,
                             int nSteps);
    static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
    static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int nSize,
                              DWORD dwPenColor);
    // Plain text, laid out no further than rc can show (and a text measured
    // without a rectangle, no further than a whole marked-up text).
    static void DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                         DWORD dwTextColor, int iFont, UINT uStyle);
    // Text with the kit's mark-up: <b>, <i>, <u>, <s>, <c #AARRGGBB>,
    // <f n> (skin font), <a [link]> (links, reported in prcLinks/sLinks),
    // <n> (new line), <p> (paragraph), <x n> (n pixels of space). "{" and
    // "}" work as "<" and ">". No more of the text is laid out than rc can
    // show (ui_html_text.h gives the bounds of a text as a whole).
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText,
                             DWORD dwTextColor, RECT* prcLinks, CDuiString* sLinks, int& nLinkRects,
                             UINT uStyle);
    static SIZE GetTextSize(HDC hDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                            UINT uStyle);

    // The pango layout the kit draws a text with (owned by the caller), for
    // measuring and for checking that every glyph of a text can be shown:
    // for a width alone, or for the rectangle the text is drawn into (its
    // height decides where a multi-line text ends, and how much of a
    // marked-up text is laid out at all).
    static PangoLayout* CreateTextLayout(CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                         UINT uStyle, int width, bool html);
    static PangoLayout* CreateTextLayout(CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont,
                                         UINT uStyle, const RECT& rc, bool html);
};

// Owned cairo objects (GObjects of GLib, GTK and pango: glib::GObjectPtr).
struct CairoDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoDeleter>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoDeleter>;

// The pango description the kit draws the manager's font with (the default
// font for -1 or an unknown index; a built-in one without a manager).
const PangoFontDescription* FontDescriptionOf(CPaintManagerUI* pm, int font);

// Adds a closed rectangle with elliptic corners (radii rx, ry, both above
// zero) to the current path of cr.
void AppendRoundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry);

}  // namespace DuiLib

// What marked-up text from outside costs the thread that draws it: a
// teacher's introduction (a Text control of 170 x 32 pixels, as the home
// list shows it) drawn with texts that ask for far more than it shows —
// 4,000 "{x 99999}", 4,000 looks, 40,000 "{" never closed — beside an
// ordinary introduction, and each once more laid out for a width alone
// (no height: the text's own bound).
//
// Usage: markup_bench [draws per text, default 200]
// Prints, for each text: time per draw, characters laid out, peak memory.

#include <pango/pango.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/duilib/ui_render.h"
#include "platform/win/ui/paint.h"

namespace {

std::wstring Times(const std::wstring& part, int n) {
    std::wstring all;
    for (int i = 0; i < n; ++i) all += part;
    return all;
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void Measure(const char* what, const std::wstring& text, int draws) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60);
    cairo_t* cr = cairo_create(surface);
    win::HDC__ dc{cr};
    const DuiLib::UINT style = DuiLib::DT_WORDBREAK | DuiLib::DT_END_ELLIPSIS;
    auto draw = [&] {
        DuiLib::RECT rc{5, 10, 175, 42};
        int links = 0;
        DuiLib::CRenderEngine::DrawHtmlText(&dc, nullptr, rc, text.c_str(), 0xFF333333, nullptr,
                                            nullptr, links, style);
    };
    draw();  // fonts found and cached outside the timing
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < draws; ++i) draw();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        draws;
    PangoLayout* drawn = DuiLib::CRenderEngine::CreateTextLayout(
        nullptr, text.c_str(), -1, style, DuiLib::RECT{5, 10, 175, 42}, true);
    PangoLayout* wide =
        DuiLib::CRenderEngine::CreateTextLayout(nullptr, text.c_str(), -1, style, 170, true);
    std::printf("%-34s %8.3f ms/draw  laid out %6zu bytes (width alone %6zu)  peak %6.1f MB\n",
                what, ms, std::string(pango_layout_get_text(drawn)).size(),
                std::string(pango_layout_get_text(wide)).size(), PeakMb());
    g_object_unref(drawn);
    g_object_unref(wide);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    Measure("ordinary introduction", L"{b}特级教师{/b}，从教二十年，擅长高考数学复习。", draws);
    Measure("4,000 {x 99999} (36 KB)", Times(L"{x 99999}", 4000), draws);
    Measure("4,000 looks", Times(L"{b}a{/b}{c #FFFF0000}b{/c}", 4000), draws);
    Measure("40,000 { never closed", std::wstring(40000, L'{'), draws);
    return 0;
}

// What a text from outside costs the thread that draws it, per draw: a
// teacher's introduction (a Text control of 170 x 32 pixels, as the home
// list shows it, measured and drawn) whose "<" or "{" far from the next ">" or "}" once made
// the mark-up copy the rest of the text for each, at 0.1, 1 and 2 M
// characters, against an ordinary introduction of the same length. And a
// plain label (256 x 24 pixels, one line that ellipsises) drawn with a text
// of 4 M characters, as a page's "upgrzxinfo" or a teacher's name may
// come, against an ordinary one; each also measured for its width alone,
// as a label sized by its text is.
//
// Usage: text_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/duilib/ui_render.h"
#include "platform/win/ui/paint.h"

namespace {

std::wstring FarOffAngle(std::size_t size) {
    return std::wstring(size - 1, L'<') + L">";
}

std::wstring FarOffBrace(std::size_t size) {
    return std::wstring(size - 1, L'{') + L"}";
}

std::wstring OrdinaryIntroduction(std::size_t size) {
    std::wstring text;
    while (text.size() < size)
        text += L"{b}特级教师{/b}，从教二十年，{c #FF13708C}擅长{/c}高考数学复习。";
    return text.substr(0, size);
}

// A surface to draw into, as a window's paint gives it.
class Canvas {
public:
    Canvas()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60),
                    cairo_surface_destroy),
          m_cr(cairo_create(m_surface.get()), cairo_destroy) {
        m_dc.cr = m_cr.get();
    }
    win::HDC dc() { return &m_dc; }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> m_cr;
    win::HDC__ m_dc{};
};

void DrawIntroduction(benchmark::State& state, std::wstring (*shape)(std::size_t),
                      std::size_t size) {
    const std::wstring text = shape(size);
    Canvas canvas;
    const DuiLib::UINT style = DuiLib::DT_WORDBREAK | DuiLib::DT_END_ELLIPSIS;
    // Measured for its height, as a Text control sized by its text is,
    // then drawn in the row.
    auto draw = [&] {
        DuiLib::RECT measure{0, 0, 170, 9999};
        int links = 0;
        DuiLib::CRenderEngine::DrawHtmlText(nullptr, nullptr, measure, text.c_str(), 0, nullptr,
                                            nullptr, links, style | DuiLib::DT_CALCRECT);
        DuiLib::RECT row{5, 10, 175, 42};
        DuiLib::CRenderEngine::DrawHtmlText(canvas.dc(), nullptr, row, text.c_str(), 0xFF333333,
                                            nullptr, nullptr, links, style);
    };
    draw();  // fonts found and cached outside the timing
    for (auto _ : state) {
        draw();
    }
}

std::wstring LabelText(std::size_t size) {
    std::wstring text;
    while (text.size() < size) text += L"北京市海淀区第一中学 高三（2）班 张老师";
    return text.substr(0, size);
}

void DrawLabel(benchmark::State& state, std::size_t size) {
    const std::wstring text = LabelText(size);
    Canvas canvas;
    const DuiLib::UINT style = DuiLib::DT_SINGLELINE | DuiLib::DT_VCENTER | DuiLib::DT_END_ELLIPSIS;
    auto draw = [&] {
        DuiLib::RECT label{5, 10, 261, 34};
        DuiLib::CRenderEngine::DrawText(canvas.dc(), nullptr, label, text.c_str(), 0xFF333333, -1,
                                        style);
    };
    draw();  // fonts found and cached outside the timing
    for (auto _ : state) {
        draw();
    }
}

void MeasureLabel(benchmark::State& state, std::size_t size) {
    const std::wstring text = LabelText(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DuiLib::CRenderEngine::GetTextSize(nullptr, nullptr, text.c_str(),
                                                                    -1, DuiLib::DT_SINGLELINE));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        std::wstring (*shape)(std::size_t);
    } kIntroductions[] = {{"FarOffAngle", FarOffAngle},
                          {"FarOffBrace", FarOffBrace},
                          {"OrdinaryIntroduction", OrdinaryIntroduction}};
    for (const auto& introduction : kIntroductions) {
        for (std::size_t size : {100'000, 1'000'000, 2'000'000}) {
            const std::string name =
                std::string("DrawIntroduction/") + introduction.name + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(name.c_str(), DrawIntroduction, introduction.shape, size)
                ->Unit(benchmark::kMillisecond);
        }
    }
    const struct {
        const char* name;
        std::size_t size;
    } kLabels[] = {{"ordinary", 20}, {"4000000", 4'000'000}};
    for (const auto& label : kLabels) {
        benchmark::RegisterBenchmark((std::string("DrawLabel/") + label.name).c_str(), DrawLabel,
                                     label.size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("MeasureLabel/") + label.name).c_str(),
                                     MeasureLabel, label.size)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

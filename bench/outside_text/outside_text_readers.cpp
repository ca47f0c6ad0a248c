// Readers of outside text on the shapes that made them quadratic: each
// should read its input once, so 100 KB takes about ten times 10 KB.
#include <benchmark/benchmark.h>

#include <string>

#include "desk/pages/famous/school_list.h"
#include "desk/transfer/download_routes.h"
#include "reader/document/resource_hints.h"

namespace {

// Appends whole units until the length reaches at least `bytes` wide characters, so it can
// overshoot; for example, "<p>" with 10240 takes 3414 units, or 10242 characters.
std::wstring Repeated(const std::wstring& unit, size_t bytes) {
    std::wstring text;
    while (text.size() < bytes) {
        text += unit;
    }
    return text;
}

void ParagraphMarks(benchmark::State& state) {
    // The input is nothing but "<p>" marks.
    const std::wstring content = Repeated(L"<p>", static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(famous::StripParagraphTags(content));
    }
    // Throughput uses the requested size, not the exact length of the text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void NameOfDots(benchmark::State& state) {
    // A run of leading dots before "x.mr".
    const std::wstring name = Repeated(L".", static_cast<size_t>(state.range(0))) + L"x.mr";
    for (auto _ : state) {
        benchmark::DoNotOptimize(StripPathParts(name));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void UnclosedLinks(benchmark::State& state) {
    std::string paper;
    // Repeats "<link " with no tag ever closed.
    while (paper.size() < static_cast<size_t>(state.range(0))) {
        paper += "<link ";
    }
    for (auto _ : state) {
        // RemoveResourceHints edits its argument in place, so each iteration works on a fresh
        // copy, and the copy is timed too.
        std::string page = paper;
        mirel::reader::RemoveResourceHints(page);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// With a linear reader, bytes per second stays about the same across the three sizes.
BENCHMARK(ParagraphMarks)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(NameOfDots)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20);
BENCHMARK(UnclosedLinks)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();

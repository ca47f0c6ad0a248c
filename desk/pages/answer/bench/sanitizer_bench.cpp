// What a service text costs the answer-detail window, which builds its
// page on the main thread: the sanitiser on the shapes that once cost time
// with the square of their size (end tags of nothing open under many open
// elements; one tag with many attributes), each at 0.1, 1 and 2 MB, against
// an ordinary answer of the same size. Texts past the bound the sanitiser
// reads (1 MiB) are read up to it.
//
// Usage: sanitizer_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "desk/pages/answer/html_sanitizer.h"

namespace {

constexpr char kRoot[] = "http://svc.test:8080";

// `part` repeated up to `size` bytes (the last one cut).
std::string Fill(const std::string& part, std::size_t size) {
    std::string all;
    all.reserve(size + part.size());
    while (all.size() < size) {
        all += part;
    }
    all.resize(size);
    return all;
}

// An eighth of the text opens elements, the rest closes elements never
// opened.
std::string StrayEndTags(std::size_t size) {
    const std::string open = Fill("<span>", size / 8);
    return open + Fill("</i>", size - open.size());
}

std::string ManyAttributes(std::size_t size) {
    std::string tag = "<p";
    for (int i = 0; tag.size() + 8 < size; ++i) {
        tag += " a" + std::to_string(i);
    }
    return Fill(tag + ">x</p>", size);
}

std::string OrdinaryAnswer(std::size_t size) {
    return Fill(
        "<p>已知函数 <i>f</i>(<i>x</i>) = <i>x</i><sup>2</sup> − 2<i>x</i> + 3，求函数在区间 "
        "[0, 3] 上的<b>最大值</b>与最小值。</p><p style=\"color:red\">解：<img "
        "src=\"/p/a.png\" width=20> 对称轴 <span class=\"x\">x = 1</span>&nbsp;</p>",
        size);
}

template <std::string (*Shape)(std::size_t)>
void Sanitize(benchmark::State& state) {
    const std::string text = Shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(mirel::SanitizeServiceHtml(text, kRoot));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100'000)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_TEMPLATE(Sanitize, StrayEndTags)->Apply(Sizes);
BENCHMARK_TEMPLATE(Sanitize, ManyAttributes)->Apply(Sizes);
BENCHMARK_TEMPLATE(Sanitize, OrdinaryAnswer)->Apply(Sizes);

BENCHMARK_MAIN();

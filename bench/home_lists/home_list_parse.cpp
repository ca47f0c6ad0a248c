// One home list reply parsed: a reply of 2 MB, and one at the load's byte
// bound (16 MB) as a hostile service sends it (the load never keeps more than
// the hundred items a list shows, nor past the bound; the parse alone is
// measured here). peak_bytes: the resident memory the
// parse added at its peak (VmHWM after the peak is reset through
// /proc/self/clear_refs); the aim is a few times the reply, never a tree of
// the whole document.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "desk/pages/home/home_list_job.h"
#include "desk/pages/home/home_list_parser.h"
#include "desk/pages/json_text.h"

#include <json/value.h>

namespace {

std::string Reply(std::size_t bytes) {
    const std::string row = R"({"mid":"7","tname":"t","photoPath":"/p/t.png","personalInfo":")" +
                            std::string(200, 'p') + R"(","subject":"SX"},)";
    std::string reply = "[";
    while (reply.size() + row.size() < bytes) {
        reply += row;
    }
    reply.back() = ']';
    return reply;
}

// Kilobytes of the status line `name` ("VmHWM:", "VmRSS:").
long StatusKb(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == name) {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs `parse` on a reply of the benchmark's size, counting its peak.
template <typename Parse>
void MeasurePeak(benchmark::State& state, Parse parse) {
    const std::string reply = Reply(static_cast<std::size_t>(state.range(0)));
    long peak_kb = 0;
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        benchmark::DoNotOptimize(parse(reply));
        peak_kb = std::max(peak_kb, StatusKb("VmHWM:") - before);
    }
    state.counters["peak_bytes"] = static_cast<double>(peak_kb) * 1024;
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

void BM_HomeListParse(benchmark::State& state) {
    MeasurePeak(state, [](const std::string& reply) {
        std::vector<RecommendedTeacher> teachers;
        return ParseTeacherList(reply, teachers);
    });
}
BENCHMARK(BM_HomeListParse)
    ->Arg(2 << 20)
    ->Arg(static_cast<int64_t>(kMaxHomeListReplyBytes))
    ->Unit(benchmark::kMillisecond);

// For comparison: the whole reply read into one document tree, as a parser
// that reads every element must.
void BM_WholeDocumentTree(benchmark::State& state) {
    MeasurePeak(state, [](const std::string& reply) {
        Json::Value root;
        return mirel::ParseJson(reply, root);
    });
}
BENCHMARK(BM_WholeDocumentTree)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

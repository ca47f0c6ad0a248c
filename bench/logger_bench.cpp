// Lines per second of the named logger: one open, lock, write and close per
// line, from one thread and from several at once.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "desk/app/logger/logger.h"

namespace {

// The logs of a benchmark run go to a scratch folder, never the real home.
void UseScratchHome() {
    static bool done = [] {
        std::string pattern = "/tmp/mirel-logger-bench.XXXXXX";
        if (char* folder = mkdtemp(pattern.data())) {
            setenv("XDG_DATA_HOME", folder, 1);
        }
        return true;
    }();
    (void)done;
}

void LoggerLines(benchmark::State& state) {
    UseScratchHome();
    CLogger* logger = GetLogger(L"bench");
    for (auto _ : state) {
        LogInfo(logger, L"download %d of %ls finished at %d%%", state.thread_index(), L"语文.mr",
                100);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LoggerLines)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

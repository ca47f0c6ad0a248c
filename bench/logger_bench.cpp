// Lines per second of the named logger: one open, lock, write and close per
// line, from one thread and from several at once.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/logger/logger.h"

namespace {

// The logs of a benchmark run go to a scratch folder in TMPDIR, never the
// real home, and go with it when the run ends.
class ScratchHome {
public:
    ScratchHome() {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirel-logger-bench.XXXXXX";
        if (!mkdtemp(folder_.data())) {
            std::perror("logger_bench: no scratch folder");
            std::exit(1);
        }
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~ScratchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    std::string folder_;
};

void UseScratchHome() {
    static ScratchHome home;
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

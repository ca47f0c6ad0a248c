// A running download's progress reports against a store of 0 or 20,000
// records (listed, finished), as the download manager window records them:
// written to the store on the calling (UI) thread, as it once did
// (`written`), or queued for the store's worker (`queued`). Reported: the
// calling thread's wall time per report, and `settle_ms`, how long the
// store's turn then takes to write what is still queued; `store_holds_last`
// is 1 when the store read back holds the last report.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "desk/transfer/bench/bench_store.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"

namespace {

constexpr int kReports = 5;

using Scene = StoreBenchHome;

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

DownloadTaskInfo RunningTask(const Scene& scene) {
    DownloadTaskInfo task;
    task.name = "running.pdf";
    task.dir = scene.folder;
    task.extension = ".pdf";
    task.status = kDownloadRunning;
    task.size = 3000000;
    task.timeText = "2026/01/02 03:04:05 ";
    task.url = "http://127.0.0.1/source/running.pdf";
    return task;
}

void BM_ProgressReports(benchmark::State& state) {
    Scene& scene = TheScene();
    const int records = static_cast<int>(state.range(0));
    const bool queued = state.range(1) != 0;
    const std::wstring store = win::FromSystemPath(scene.store);
    state.SetLabel(queued ? "queued" : "written");
    double reporting = 0, settling = 0;
    bool holds_last = true;
    for (auto _ : state) {
        state.PauseTiming();
        WriteStoreOfFinished(scene.folder, scene.store, records);
        DownloadTaskInfo task = RunningTask(scene);
        SaveDownloadRecord(task, store);
        state.ResumeTiming();

        const double start = WallMs();
        for (int report = 1; report <= kReports; ++report) {
            task.progress = 10 * report;
            if (queued) {
                QueueDownloadRecord(task, store);
            } else {
                SaveDownloadRecord(task, store);
            }
        }
        reporting += WallMs() - start;

        state.PauseTiming();
        const double settle_start = WallMs();
        FlushDownloadRecords(store);
        settling += WallMs() - settle_start;
        holds_last = holds_last &&
                     mirel::test::ReadFile(scene.store)
                             .find("running.pdf\" 文件路径=\"" + scene.folder +
                                   "\" 后缀名=\".pdf\" 进度=\"" + std::to_string(10 * kReports)) !=
                         std::string::npos;
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ui_ms_per_report"] = reporting / runs / kReports;
    state.counters["settle_ms"] = settling / runs;
    state.counters["store_holds_last"] = holds_last ? 1 : 0;
}
BENCHMARK(BM_ProgressReports)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

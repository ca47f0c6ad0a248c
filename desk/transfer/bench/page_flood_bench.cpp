// A page's flood of its own downloads: 5,000 prepared downloads, as
// "downloadObject" asks for them, from an address of the local test
// service that never answers, with the store already holding 0 or 20,000
// records (listed, finished). Reported: the calling (UI) thread's busy
// time (CPU) and wall time for the whole flood, per call, the wall time of
// each call that made a task, the longest single call (the UI's longest
// freeze) and the rows made (tasks added to the list); `store_wait_ms` is
// how long the UI thread then waits for the store's worker to write what
// was queued and start the tasks.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "desk/transfer/bench/bench_store.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

constexpr int kFlood = 5000;

struct Scene : StoreBenchHome {
    std::string served;
    std::unique_ptr<mirel::test::TestService> service;
};

Scene& TheScene() {
    static Scene* scene = [] {
        auto* s = new Scene;
        s->served = s->home.Tmp() + "/served";
        mkdir(s->served.c_str(), 0755);
        mirel::test::WriteFile(s->served + "/paper.mr", "paper");
        s->service =
            std::make_unique<mirel::test::TestService>(mirel::test::TestService::Options::Serving(
                s->served, mirel::test::UniqueLoopbackAddress(), 80));
        s->service->SetRule("{\"path\": \"/paper.mr\", \"stall\": true, \"stall_seconds\": 3600}");
        return s;
    }();
    return *scene;
}

// A store of `records` finished downloads whose files are there.
void WriteStoreOf(const Scene& scene, int records) {
    WriteStoreOfFinished(scene.folder, scene.store, records);
}

void RemovePartialFiles(const Scene& scene) {
    for (int n = 0; n <= kFlood; ++n) {
        const std::string name = n ? "试卷(" + std::to_string(n) + ").mr" : "试卷.mr";
        if (std::remove((scene.folder + name + ".temp").c_str()) != 0 && n > 0) {
            break;
        }
    }
}

void BM_PageFlood(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.service->Running()) {
        state.SkipWithError("the local test service did not start");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const std::wstring store = win::FromSystemPath(scene.store);
    const std::string url = "http://" + scene.service->Host() + "/paper.mr";
    double busy = 0, wall = 0, made = 0, longest = 0, waited = 0;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemovePartialFiles(scene);
        WriteStoreOf(scene, records);
        auto list = std::make_unique<DownloadList>();
        list->SetPath(store);
        LoadDownloadList(*list, store);
        const size_t loaded = list->Count();
        DownloadHost host;
        host.user_folder = win::FromSystemPath(scene.folder);
        host.list = list.get();
        state.ResumeTiming();

        const double start = ThreadCpuMs();
        const double wall_start = WallMs();
        for (int i = 0; i < kFlood; ++i) {
            const double call_start = WallMs();
            const RouteResult result = StartPreparedDownload(host, host.user_folder, L"试卷", url);
            const double call = WallMs() - call_start;
            longest = std::max(longest, call);
            made += result == RouteResult::kStarted ? call : 0;
        }
        wall += WallMs() - wall_start;
        busy += ThreadCpuMs() - start;

        state.PauseTiming();
        rows += list->Count() - loaded;
        const double wait_start = WallMs();
        FlushDownloadRecords(store);
        waited += WallMs() - wait_start;
        list.reset();  // cancels and joins the stalled runs
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["busy_ms"] = busy / runs;
    state.counters["busy_us_per_call"] = busy * 1e3 / runs / kFlood;
    state.counters["wall_ms"] = wall / runs;
    state.counters["wall_ms_per_task_made"] = rows ? made / static_cast<double>(rows) : 0;
    state.counters["longest_call_ms"] = longest;
    state.counters["rows_made"] = static_cast<double>(rows) / runs;
    state.counters["store_wait_ms"] = waited / runs;
}
BENCHMARK(BM_PageFlood)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

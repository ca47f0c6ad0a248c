// What a start spends on the user's settings: a fresh UserSettings and the
// getters a start calls, against config.ini sizes up to the bound the
// settings read (kMaxSettingsFileBytes).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"

namespace {

// The settings of a benchmark run go to a scratch folder in TMPDIR, never
// the real home, and go with it when the run ends.
class ScratchHome {
public:
    ScratchHome() {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirel-settings-bench.XXXXXX";
        if (!mkdtemp(folder_.data())) {
            std::perror("settings_bench: no scratch folder");
            std::exit(1);
        }
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        setenv("HOME", folder_.c_str(), 1);
        std::filesystem::create_directories(folder_ + "/Mirel");
    }
    ~ScratchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    // A config.ini of about `bytes`: the real keys, then comment lines.
    void WriteConfig(size_t bytes) const {
        std::string text =
            "[FirstRun]\nFirstTime=1\n[CloseButtonSetting]\nType=1\n[UpdateSettings]\n"
            "UpdateHint=1\n[ClickedTime]\nTime=2\n[SetSkipHomeUrl]\nMSCTHtml=1\n";
        const std::string line = "; " + std::string(62, 'x') + "\n";
        while (text.size() + line.size() <= bytes) {
            text += line;
        }
        std::ofstream(folder_ + "/Mirel/config.ini", std::ios::binary | std::ios::trunc) << text;
    }

private:
    std::string folder_;
};

ScratchHome& Home() {
    static ScratchHome home;
    return home;
}

void StartGetters(benchmark::State& state) {
    Home().WriteConfig(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        UserSettings settings(SettingsFilePath());
        int sum = settings.FirstRunCount() + settings.CloseButtonType() + settings.UpdateHint() +
                  settings.TabClickInterval() + (settings.ReadSkipHomeFlag() ? 1 : 0);
        // The main window and the settings window ask again later.
        for (int i = 0; i < 20; ++i) {
            sum += settings.CloseButtonType() + settings.TabClickInterval();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(settings.GetDownloadFolder());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StartGetters)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(static_cast<int64_t>(kMaxSettingsFileBytes))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

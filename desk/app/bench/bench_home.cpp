/*
 * Sets up isolated benchmark runs and their timing. UseScratchHome changes process-wide
 * environment variables, so it should run before anything reads them. Wait polls a condition
 * against a steady clock, and Median reduces repeated timings to one figure.
 */
#include "desk/app/bench/bench_home.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace desk_bench {

std::string UseScratchHome(const std::string& bench_folder, const std::string& name,
                           const std::string& source_folder, const std::string& product_folder) {
    setenv("MIREL_SOURCE_DIR", source_folder.c_str(), 1);
    setenv("MIREL_PRODUCT_DIR", product_folder.c_str(), 1);
    // mkdtemp rewrites the six X's in place through data(), so home holds the real folder name
    // afterwards. The source and product variables are already set even when this fails.
    std::string home = bench_folder + "/" + name + ".XXXXXX";
    if (!mkdtemp(home.data())) {
        return {};
    }
    for (const char* sub : {"data", "config", "cache", "tmp", "run"}) {
        mkdir((home + "/" + sub).c_str(), 0700);
    }
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    return home;
}

bool Wait(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        usleep(5000);
    }
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    // Sorting the by-value copy leaves the caller's timings untouched. An even count takes the
    // upper middle, so {4, 1, 3, 2} gives 3.
    return values[values.size() / 2];
}

}  // namespace desk_bench

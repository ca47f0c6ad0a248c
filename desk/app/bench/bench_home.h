#pragma once

// What the program's benchmarks share: a home of their own in the bench
// folder (nothing of the user's is read or written), a wait that looks as
// often as a person would not notice, and the median of the runs.

#include <functional>
#include <string>
#include <vector>

namespace desk_bench {

// Makes "<bench_folder>/<name>.XXXXXX" with data, config, cache, tmp and
// run folders and points the XDG folders, TMPDIR and the program's source
// and product folders there; the home, or empty when none could be made.
std::string UseScratchHome(const std::string& bench_folder, const std::string& name,
                           const std::string& source_folder, const std::string& product_folder);

// Asks `done` every 5 ms until it holds (true) or `timeout_ms` passed.
bool Wait(const std::function<bool()>& done, int timeout_ms);

// The middle value (-1 for none).
double Median(std::vector<double> values);

}  // namespace desk_bench

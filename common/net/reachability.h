#pragma once

#include <atomic>
#include <string>

namespace mirel {

// True when the URL's host accepts a TCP connection (on the URL's port, 80
// when it names none). A null URL or one without a host tests UploadHost().
// Takes at most about kReachabilityBudgetMs whatever the host does, and
// gives false soon after `stop` (when given) becomes true.
bool IsUrlHostReachable(const char* url, const std::atomic<bool>* stop = nullptr);

// The same for a "[user@]host[:port]" text: tries again after 100 ms and then
// without pause, up to four tries, while the time budget lasts.
bool IsHostReachable(const std::string& host, const std::atomic<bool>* stop = nullptr);

// One connection attempt to port 80 of the host, at most 5 s including the
// name lookup. The connection carries no data.
bool TryConnectPort80(const char* host);

inline constexpr int kReachabilityBudgetMs = 5000;

}  // namespace mirel

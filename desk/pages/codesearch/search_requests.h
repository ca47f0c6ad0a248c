#pragma once

// The code-search page's talk with the service. Every call blocks while its
// request runs, so the page makes them on its worker thread, never on the
// UI thread; none touches a control. Each ends early, as a failure, soon
// after `stop` (when given) becomes true.

#include <atomic>
#include <string>
#include <vector>

#include "desk/pages/codesearch/search_records.h"

namespace codesearch {

// The member's history cache: "ZNJFHistory_<member id>.txt" in the folder
// "main" of the program's per-user data folder, so that one member never
// sees the books another looked up.
std::wstring HistoryCacheFile(int memberId);

enum class HistorySource {
    kService,
    // The service's web site could not be reached: the cached books.
    kCache,
    // The request failed or its reply was damaged: no books.
    kFailed,
};

struct HistoryLoad {
    HistorySource source = HistorySource::kFailed;
    std::vector<ZnjfBookRecord> books;
};

// The member's history from the service; a reply that parses replaces the
// member's cache (a damaged one never does). With the service's web site
// out of reach, the cache's books.
HistoryLoad LoadHistoryBooks(int memberId, const std::atomic<bool>* stop = nullptr);

enum class SearchOutcome {
    kFound,
    // A reply without a result, or one that is not JSON or not of the
    // reply's shape.
    kNothingFound,
    // The service's web site could not be reached; nothing was sent.
    kUnreachable,
    // The request failed: no reply, or an error status.
    kFailed,
};

// Looks the code up. `result` starts as the page's last result; it is
// changed only when the reply parses.
SearchOutcome SearchCode(const std::wstring& code, ZnjfSearchResult& result,
                         const std::atomic<bool>* stop = nullptr);

// Records the book in the member's history on the service; the reply is
// not read. Nothing is sent while the web site cannot be reached.
void AddZnjfHistory(int memberId, int bookId, const std::atomic<bool>* stop = nullptr);

// Downloads the book picture the service names into the program's picture
// folder; the local file, kept from an earlier download when this one
// fails, or empty when there is none.
std::wstring DownloadBookPicture(const std::wstring& imgPath,
                                 const std::atomic<bool>* stop = nullptr);

}  // namespace codesearch

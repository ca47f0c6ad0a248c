/*
 * Each call first checks that the service root's host can be reached, and sends nothing when it
 * cannot. It then runs a blocking request through mirel's HTTP helpers, on an easy handle made
 * with `stop`, and hands the reply to the parsers of search_records. The history also keeps a
 * per-member cache file: it is rewritten after a service reply that parses and read when the host
 * is unreachable. Failed history and search requests log their curl code.
 */
#include "desk/pages/codesearch/search_requests.h"

#include <curl/curl.h>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/net/url_encode.h"
#include "common/sysutil/app_folders.h"
#include "desk/pages/service_picture.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"

namespace codesearch {
namespace {

// The member id is appended right after "userId=", so this path carries the query.
constexpr char kHistoryPath[] = "/service/snmr/znjf/history?userId=";
constexpr char kSearchPath[] = "/service/snmr/findbook/getBookOrVidoe";
constexpr char kAddHistoryPath[] = "/service/snmr/findbook/addHistory";
constexpr wchar_t kPictureKind[] = L"books";

bool WebSiteReachable(const std::atomic<bool>* stop) {
    return mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str(), stop);
}

std::string Utf8(const std::wstring& text) {
    return win::WideToMultiByte(win::CodePage::Utf8, text);
}

}  // namespace

std::wstring HistoryCacheFile(int memberId) {
    return GetAppDataDir() + L"/main/ZNJFHistory_" + std::to_wstring(memberId) + L".txt";
}

HistoryLoad LoadHistoryBooks(int memberId, const std::atomic<bool>* stop) {
    // Starts as kFailed with no books, which every early return keeps.
    HistoryLoad load;
    std::string reply;
    if (!WebSiteReachable(stop)) {
        // When `stop` is already set after the reachability check, the load is a failure rather
        // than the cache.
        if (stop && *stop) {
            return load;
        }
        load.source = HistorySource::kCache;
        win::ReadWholeFile(HistoryCacheFile(memberId), &reply);
        // The parse status is ignored here: the source stays kCache even when the cached text does
        // not parse, and the parser leaves no books.
        ParseZnjfHistory(reply, load.books);
        return load;
    }
    const std::string url = mirel::ServiceRoot() + kHistoryPath + std::to_string(memberId);
    const CURLcode code = mirel::HttpGet(url, reply, mirel::NewEasyHandle(stop));
    if (code != CURLE_OK) {
        LogInfo(GetLogger(L"MirelDesk"), L"MainFrame.loadZNJFSearchHistory info:%d",
                static_cast<int>(code));
        return load;
    }
    // A damaged reply returns kFailed and never replaces the cache.
    if (ParseZnjfHistory(reply, load.books) != ZnjfReplyStatus::kParsed) {
        return load;
    }
    load.source = HistorySource::kService;
    if (!reply.empty()) {
        const std::wstring cache = HistoryCacheFile(memberId);
        // The folder is made before the write. The cache keeps the raw reply, so it is read back
        // through the same parser.
        win::CreateDirectoryTree(GetAppDataDir() + L"/main");
        win::WriteFileAtomic(cache, reply);
    }
    return load;
}

SearchOutcome SearchCode(const std::wstring& code, ZnjfSearchResult& result,
                         const std::atomic<bool>* stop) {
    if (!WebSiteReachable(stop)) {
        return SearchOutcome::kUnreachable;
    }
    std::string reply;
    const std::string body = mirel::FormBody({{"code", Utf8(code)}});
    const CURLcode status = mirel::HttpPost(mirel::ServiceRoot() + kSearchPath, body, reply,
                                            mirel::NewEasyHandle(stop));
    if (status != CURLE_OK) {
        LogInfo(GetLogger(L"MirelDesk"), L"MainFrame.ZNJF_SearchBookOrVideo Info:%d",
                static_cast<int>(status));
        return SearchOutcome::kFailed;
    }
    // A reply came: damaged, it has found nothing.
    if (ParseZnjfSearchReply(reply, result) != ZnjfReplyStatus::kParsed) {
        // `result` is left as it was, so the page keeps its previous records.
        return SearchOutcome::kNothingFound;
    }
    // A parsed reply that carries none of the three records is kNothingFound, with the old records
    // kept in `result`.
    return result.found ? SearchOutcome::kFound : SearchOutcome::kNothingFound;
}

void AddZnjfHistory(int memberId, int bookId, const std::atomic<bool>* stop) {
    if (!WebSiteReachable(stop)) {
        return;
    }
    std::string reply;
    const std::string member = std::to_string(memberId);
    const std::string book = std::to_string(bookId);
    // The POST's status and reply are dropped; a failure goes unnoticed by the caller.
    mirel::HttpPost(mirel::ServiceRoot() + kAddHistoryPath,
                    mirel::FormBody({{"mid", member}, {"bookId", book}}), reply,
                    mirel::NewEasyHandle(stop));
}

std::wstring DownloadBookPicture(const std::wstring& imgPath, const std::atomic<bool>* stop) {
    if (imgPath.empty()) {
        return {};
    }
    // The picture helpers take the service's path as UTF-8.
    const std::string path = Utf8(imgPath);
    const std::wstring file = mirel::ServicePictureFile(kPictureKind, path);
    const std::string url = mirel::ServicePictureUrl(path);
    if (file.empty() || url.empty()) {
        return {};
    }
    // A failed download shows the copy kept from an earlier one.
    mirel::DownloadServicePicture(url, file, 20, 20, stop);
    // The file on disk decides the result, not the download: a missing or unshowable file gives
    // empty.
    return mirel::IsShowablePicture(file) ? file : std::wstring();
}

}  // namespace codesearch

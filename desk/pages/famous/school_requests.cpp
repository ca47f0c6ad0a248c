/*
 * Fetches the school list of a province or of the member's followed schools, and sends follow and
 * unfollow requests, each as a blocking GET on the service root. LoadSchoolList checks that the
 * service is reachable, then requests and parses the list with ParseMxhjSchoolList. For a province
 * it falls back on the on-disk cache through ReadCache, and a reply that holds schools rewrites
 * that cache. The stop flag is checked after each blocking step, so a cancelled load returns an
 * empty result whose source is kNothing.
 */
#include "desk/pages/famous/school_requests.h"

#include <curl/curl.h>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "desk/pages/famous/area_table.h"

namespace famous {

namespace {

// One GET on the service; empty on failure (logged with libcurl's code).
std::string Get(const std::string& path, const std::atomic<bool>& stop) {
    std::string reply;
    const CURLcode code =
        mirel::HttpGet(mirel::ServiceRoot() + path, reply, mirel::NewEasyHandle(&stop));
    if (code != CURLE_OK) {
        LogInfo(GetLogger(L"MirelDesk"), L"MainFrame.addMX2LayoutMXHJ info:%d",
                static_cast<int>(code));
        return "";
    }
    return reply;
}

// The source becomes kCache only when the cache parses. ParseMxhjSchoolList empties the list even
// when it fails, so a broken cache gives an empty list with source kNothing.
void ReadCache(int area_id, SchoolListResult& result) {
    const std::string cached = ReadAreaCache(GetAreaCacheFileName(area_id));
    if (!cached.empty() && ParseMxhjSchoolList(cached, result.list)) {
        result.source = SchoolListResult::kCache;
    }
}

}  // namespace

SchoolListResult LoadSchoolList(int member_id, int area_id, const std::atomic<bool>& stop) {
    SchoolListResult result;
    const bool reachable = mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str(), &stop);
    // Checked before the reachability answer is used, so a stop during the check never reads the
    // cache.
    if (stop) {
        return result;
    }
    if (!reachable) {
        if (area_id != kFollowedSchools) {
            ReadCache(area_id, result);
        }
        return result;
    }
    const std::string mid = std::to_string(member_id);
    const std::string path =
        area_id == kFollowedSchools
            ? "/service/mxhj/nmxhj/attenschool?mid=" + mid
            : "/service/mxhj/nmxhj/schoolPage?mid=" + mid + "&areaId=" + std::to_string(area_id);
    const std::string reply = Get(path, stop);
    if (stop) {
        return result;
    }
    // A reply that does not parse still leaves result.list emptied and the source at kNothing.
    if (!reply.empty() && ParseMxhjSchoolList(reply, result.list)) {
        result.source = SchoolListResult::kService;
    }
    if (area_id == kFollowedSchools) {
        return result;
    }
    // Only a reply with at least one record is written, so an empty province answer never
    // overwrites a cache that holds schools. A failed write is not reported here.
    if (!result.list.records.empty()) {
        WriteAreaCache(reply, GetAreaCacheFileName(area_id));
        return result;
    }
    // Drops a reply that parsed with no records, together with any sums it held, so the cache or
    // nothing is what shows.
    result = SchoolListResult();
    ReadCache(area_id, result);
    return result;
}

bool RequestFollow(bool follow, int member_id, int school_id, const std::atomic<bool>& stop) {
    // The service's addresses for these two begin with a doubled "/".
    const std::string path =
        std::string(follow ? "//service/mxhj/nmxhj/atten" : "//service/mxhj/nmxhj/reatten") +
        "?mid=" + std::to_string(member_id) + "&schoolId=" + std::to_string(school_id);
    // Any other reply counts as refused, including the empty text of a failed GET.
    return Get(path, stop) == "0";
}

}  // namespace famous

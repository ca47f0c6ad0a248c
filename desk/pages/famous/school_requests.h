#pragma once

// The famous-school page's requests to the service. Each blocks its caller
// (a worker of the page, never the user-interface thread) and gives up at
// once when `stop` is set.

#include <atomic>
#include <string>

#include "desk/pages/famous/school_list.h"

namespace famous {

// The followed schools instead of a province's.
inline constexpr int kFollowedSchools = -1;

struct SchoolListResult {
    MxhjSchoolList list;
    // What the list came from, for the log and the tests.
    enum Source { kNothing, kService, kCache } source = kNothing;
};

// The list of the area for the member (`kFollowedSchools`: the member's
// followed schools). With the service reachable the reply is read; a
// province's reply that holds schools is kept as its cache, and one that
// holds none (or does not parse, or does not come) gives way to the cache.
// Offline the cache is read; the followed list has none.
SchoolListResult LoadSchoolList(int member_id, int area_id, const std::atomic<bool>& stop);

// Follows (or unfollows) the school for the member; true only when the
// service answered "0".
bool RequestFollow(bool follow, int member_id, int school_id, const std::atomic<bool>& stop);

}  // namespace famous

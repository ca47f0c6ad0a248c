#include "common/sysutil/start_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace mirel {

namespace {

long long ClockNs(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        return -1;
    }
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The trace file, or -1 when the environment names none (or it cannot be
// opened). It stays open to the end of the process, so that no mark, early
// or late, meets it closed; each line is one appending write, whole.
// Nothing here may wait: a pipe without a reader is no trace (its open
// would wait for one), and a reader that falls behind loses lines rather
// than holding up the start.
int OpenTraceFile() {
    const char* path = std::getenv("MIREL_START_TRACE");
    if (!path || !*path) {
        return -1;
    }
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0600);
}

}  // namespace

void MarkStartStep(const char* step) {
    static const int trace = OpenTraceFile();
    if (trace < 0) {
        return;
    }
    // Both clocks in one order at every mark (the order of a call's
    // arguments is the compiler's).
    const long long wall = ClockNs(CLOCK_MONOTONIC);
    const long long cpu = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    char line[256];
    const int length = std::snprintf(line, sizeof(line), "%d\t%s\t%lld\t%lld\n",
                                     static_cast<int>(getpid()), step ? step : "", wall, cpu);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(line)) {
        return;
    }
    // A trace that cannot be written is no reason to disturb the start.
    if (write(trace, line, static_cast<size_t>(length)) < 0) {
        return;
    }
}

}  // namespace mirel

#pragma once

// The store worker's writes as the tests see them: the test binaries link
// with the linker's wrap of SaveDownloadRecords, so each write of queued
// records passes here first. A test counts the writes of a task and holds
// one, as a debugger would hold the worker, while it queues more.

#include <chrono>
#include <string>

namespace store_writer_test {

// The next write whose records include `name` waits before it writes,
// until Release() or for `hold` at most.
void HoldNextWriteOf(const std::string& name, std::chrono::milliseconds hold);
// True once the held write waits; false when none did within `limit`.
bool WaitUntilHeld(std::chrono::milliseconds limit);
void Release();
// Every write takes this long before it writes (a slow disk); 0: none.
void SlowEveryWrite(std::chrono::milliseconds slow);
// The writes so far whose records included `name`.
int WritesOf(const std::string& name);

}  // namespace store_writer_test

#pragma once

// What the test process holds now, for tests that bound what a page or a
// reply can make the program spend: its threads (/proc/self/task) and its
// open descriptors (/proc/self/fd). -1 when the folder cannot be read.

namespace mirel::test {

int CountThreads();
int CountDescriptors();

}  // namespace mirel::test

/*
 * Counts the entries of a /proc folder, leaving out names that begin with a dot (that is "." and
 * ".."). The process's threads and open descriptors each appear there as one numbered entry.
 */
#include "tests/support/process_counts.h"

#include <dirent.h>

namespace mirel::test {

namespace {

int CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    return count;
}

}  // namespace

int CountThreads() {
    return CountEntries("/proc/self/task");
}

// The descriptor opendir holds while reading is itself listed in /proc/self/fd.
int CountDescriptors() {
    // Less the one that reads the folder.
    return CountEntries("/proc/self/fd") - 1;
}

}  // namespace mirel::test

#pragma once

// A disk with no room left, for tests of what a full disk does: a small
// tmpfs, filled, mounted in a mount namespace of a helper process of its
// own (nothing is mounted for the machine), and reached through that
// process's root. Writes of any byte there fail as on a full disk
// (ENOSPC); files can still be made empty.

#include <string>

#include "tests/support/child_process.h"

namespace mirel::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // A folder on the full disk (no "/" at its end); empty when this
    // machine cannot make one (no mount namespaces): the test skips.
    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_MountPoint;
    WatchedChild m_Child;
    std::string m_Folder;
};

}  // namespace mirel::test

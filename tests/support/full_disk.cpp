#include "tests/support/full_disk.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace mirel::test {

namespace {

// Mounts a 64 KiB tmpfs over the folder, fills it, says "ready" and stays
// until its standard input closes (the test process ended or let it go).
constexpr char kScript[] =
    "mount -t tmpfs -o size=64k mirel-full \"$1\" || exit 1; "
    "mkdir \"$1/disk\" || exit 1; "
    "head -c 1048576 /dev/zero > \"$1/fill\" 2>/dev/null; "
    "echo ready; exec cat > /dev/null";

}  // namespace

FullDisk::FullDisk() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/full-disk.XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        return;
    }
    m_MountPoint = pattern;
    // The superuser mounts in a namespace of its own; anyone else first
    // becomes its own namespace's superuser.
    std::vector<std::string> args = {
        "/usr/bin/unshare", geteuid() == 0 ? "-m" : "-Urm", "/bin/sh", "-c", kScript, "full-disk",
        m_MountPoint};
    m_Child = StartWatchedChild(args, 10000);
    if (m_Child.ready != "ready") {
        return;
    }
    m_Folder = "/proc/" + std::to_string(m_Child.pid) + "/root" + m_MountPoint + "/disk";
}

FullDisk::~FullDisk() {
    StopWatchedChild(&m_Child);
    if (!m_MountPoint.empty()) {
        rmdir(m_MountPoint.c_str());
    }
}

}  // namespace mirel::test

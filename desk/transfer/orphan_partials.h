#pragma once

// The empty partial files that no download owns. A task's partial file
// ("<name>.temp") is made before its record reaches the store, so a run
// killed in between leaves an empty one that nothing lists or resumes. The
// loader notes every record's file and partial file, then removes from the
// records' folders the empty ".temp" files none of them names.

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class OrphanPartialFiles {
public:
    // A record of the store: its file and its partial file are kept. A
    // folder is known by what it is on disk, so another spelling or a link
    // to it names the same files.
    void Owner(const std::string& dir, const std::string& name);
    // A folder the store's downloads use (an absolute one of a record that
    // names a file in it): swept by Remove.
    void Sweep(const std::string& dir);
    // Removes, from each folder to sweep, the user's own empty regular files
    // ending in ".temp" that no record names; no link is followed. The paths
    // removed.
    std::vector<std::string> Remove() const;

private:
    using FolderId = std::pair<dev_t, ino_t>;
    std::map<FolderId, std::set<std::string>> m_Names;
    std::map<FolderId, std::string> m_Sweep;  // a path of each
};

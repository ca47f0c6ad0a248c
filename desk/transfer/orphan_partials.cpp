/*
 * Removes the empty partial files that no record names from the folders marked to sweep. Owner and
 * Sweep both key a folder by its device and inode, so two spellings or a link of one folder meet
 * in one entry. Remove must come after every Owner call, since a name noted later no longer spares
 * its file.
 */
#include "desk/transfer/orphan_partials.h"

#include <sys/stat.h>

#include "platform/win/files.h"

namespace {

constexpr std::string_view kPartialSuffix = ".temp";

// At least one character must come before ".temp", so a file named only ".temp" is never taken.
bool IsPartialName(std::string_view name) {
    return name.size() > kPartialSuffix.size() &&
           name.substr(name.size() - kPartialSuffix.size()) == kPartialSuffix;
}

}  // namespace

namespace {

// False for a path that is missing or not a folder; the caller then notes nothing for it.
bool FolderIdOf(const std::string& dir, std::pair<dev_t, ino_t>* id) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    *id = {info.st_dev, info.st_ino};
    return true;
}

}  // namespace

void OrphanPartialFiles::Owner(const std::string& dir, const std::string& name) {
    FolderId id;
    if (FolderIdOf(dir, &id)) {
        // The record's own name is kept too, so a name that itself ends in ".temp" is spared.
        m_Names[id].insert(name);
        m_Names[id].insert(name + std::string(kPartialSuffix));
    }
}

void OrphanPartialFiles::Sweep(const std::string& dir) {
    FolderId id;
    if (FolderIdOf(dir, &id)) {
        // emplace keeps the first path noted for a folder; a later spelling of the same folder
        // adds nothing.
        m_Sweep.emplace(id, dir);
    }
}

std::vector<std::string> OrphanPartialFiles::Remove() const {
    static const std::set<std::string> kNone;
    std::vector<std::string> removed;
    for (const auto& [id, dir] : m_Sweep) {
        // The folder noted, not whatever took its name since.
        FolderId now;
        if (!FolderIdOf(dir, &now) || now != id) {
            continue;
        }
        const auto named = m_Names.find(id);
        // A swept folder with no owner noted gets the empty set, so every empty partial file in it
        // goes.
        const std::set<std::string>& names = named == m_Names.end() ? kNone : named->second;
        for (const std::string& name : win::RemoveOwnFiles(
                 win::FromSystemPath(dir), win::FileSize::kEmpty, [&names](std::string_view name) {
                     return IsPartialName(name) && names.count(std::string(name)) == 0;
                 })) {
            removed.push_back(dir + name);
        }
    }
    return removed;
}

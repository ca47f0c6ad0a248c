// The install step's writer of the uninstall record, run by the install
// from the build folder (it is not installed). It writes the record of one
// install run with the uninstaller's own record code, so that the install
// writes and reads records as MirelUni reads them:
//
//   mirel_install_record <record> <location> <prefix> <file list>
//                        [--made <folder>]... [--earlier <record file>]...
//
// <file list> holds the files of the install run, one a line. The folders
// of the prefix this run made (--made) are joined by those an earlier
// install into the same place made, as its record or the last-step file of
// an uninstall a kill cut short names them (--earlier), taken only from a
// whole file. Of them all, those that a record of this install may name
// (see IsMadeFolderOf) and that are folders now are written: neither a
// damaged file nor an earlier install into another prefix makes the new
// record one that MirelUni refuses.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "uninstall/file_routines.h"
#include "uninstall/uninstall_record.h"

namespace {

using mirel::uninstall::UninstallRecord;

// The file list of the install run; false when it cannot be read.
bool ReadFileList(const std::string& path, std::vector<std::string>* files) {
    std::FILE* list = std::fopen(path.c_str(), "re");
    if (!list) {
        return false;
    }
    std::string line;
    for (int c = std::fgetc(list); c != EOF; c = std::fgetc(list)) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else if (!line.empty()) {
            files->push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) {
        files->push_back(line);
    }
    const bool read = !std::ferror(list);
    std::fclose(list);
    return read;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void AddOnce(std::vector<std::string>* folders, const std::string& folder) {
    if (std::find(folders->begin(), folders->end(), folder) == folders->end()) {
        folders->push_back(folder);
    }
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "mirel_install_record: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return Fail(
            "usage: mirel_install_record <record> <location> <prefix> <file list> "
            "[--made <folder>]... [--earlier <record file>]...");
    }
    const std::string path = argv[1];
    UninstallRecord record;
    record.location = argv[2];
    record.prefix = argv[3];
    if (!ReadFileList(argv[4], &record.files)) {
        return Fail(std::string("the file list ") + argv[4] + " cannot be read");
    }
    std::vector<std::string> made;
    std::vector<std::string> earlier;
    for (int i = 5; i < argc; i += 2) {
        const bool madeOption = std::strcmp(argv[i], "--made") == 0;
        if ((!madeOption && std::strcmp(argv[i], "--earlier") != 0) || i + 1 >= argc) {
            return Fail(std::string("unknown argument ") + argv[i]);
        }
        (madeOption ? made : earlier).push_back(argv[i + 1]);
    }
    for (const std::string& file : earlier) {
        UninstallRecord before;
        if (!mirel::uninstall::ReadWholeRecordFile(file, &before)) {
            continue;
        }
        for (const std::string& folder : before.made) {
            AddOnce(&made, folder);
        }
    }
    for (const std::string& folder : made) {
        if (mirel::uninstall::IsMadeFolderOf(record, folder) && IsFolder(folder)) {
            record.made.push_back(folder);
        }
    }
    // Read back as MirelUni reads it: a record the uninstaller would not
    // take is not written.
    const std::string text = mirel::uninstall::UninstallRecordText(record);
    UninstallRecord check;
    if (!mirel::uninstall::ParseUninstallRecord(text, &check)) {
        return Fail("the uninstall record of this install would not read back as written");
    }
    if (!mirel::uninstall::WriteFileWhole(path, text)) {
        return Fail("the uninstall record " + path + " cannot be written: " + std::strerror(errno));
    }
    return 0;
}

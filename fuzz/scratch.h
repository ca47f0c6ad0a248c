#pragma once

// For the targets whose reader takes a file, not bytes: a private folder of
// the process under $TMPDIR (removed when the process ends well), where the
// input is written before the reader opens it, and where the per-user
// folders point so that a run never reads or writes the user's own files.

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace fuzz_scratch {

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

inline void RemoveFolder() {
    const char* folder = getenv("MIREL_FUZZ_SCRATCH");
    if (folder) {
        nftw(folder, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

// Made on the first call; the program ends when it cannot be made.
inline const std::string& Folder() {
    static const std::string folder = [] {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/mirel-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            perror("fuzz scratch folder");
            abort();
        }
        setenv("MIREL_FUZZ_SCRATCH", pattern.c_str(), 1);
        atexit(RemoveFolder);
        return pattern;
    }();
    return folder;
}

// The per-user data, configuration and cache folders inside the scratch
// folder. Call before anything reads them (LLVMFuzzerInitialize).
inline void UseScratchHome() {
    setenv("XDG_DATA_HOME", (Folder() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Folder() + "/cache").c_str(), 1);
}

// The folder `name` of the scratch folder, emptied: a store a reader set
// aside ("<file>.broken", ...) goes with it before the next input.
inline std::string FreshFolder(const std::string& name) {
    const std::string folder = Folder() + "/" + name;
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (mkdir(folder.c_str(), 0700) != 0) {
        perror("fuzz scratch folder");
        abort();
    }
    return folder;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Every `mark` in the text replaced: seeds name the scratch folder, which
// differs from run to run, by a mark.
inline std::string Replace(std::string text, const std::string& mark, const std::string& with) {
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
    }
    return text;
}

}  // namespace fuzz_scratch

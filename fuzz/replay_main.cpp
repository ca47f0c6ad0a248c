// Feeds every file of the corpus folders (or the files) named on the command
// line to the fuzz target's entry point, one after the other, in the
// ordinary build: the corpus's hostile inputs then run with every test, with
// the test build's compiler and sanitizers, and no fuzzing engine is needed.
// Each input runs in a process of its own, so that a fault ends only its own
// run as it would end the program: every input that fails is named, and the
// replay fails when one did.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only some targets prepare the process first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The files of a folder, in name order so that every run replays alike.
bool ListFolder(const std::string& folder, std::vector<std::string>& files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (!IsFolder(path)) {
            files.push_back(path);
        }
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    // Targets that keep scratch files put them under TMPDIR, which the test
    // points into the build folder; it may not exist yet.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        if (mkdir(tmp, 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "cannot make TMPDIR %s\n", tmp);
            return 2;
        }
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        if (!IsFolder(path)) {
            files.push_back(path);
        } else if (!ListFolder(path, files)) {
            std::fprintf(stderr, "cannot list %s\n", path.c_str());
            return 2;
        }
    }
    if (files.empty()) {
        // A corpus that went missing would otherwise pass unnoticed.
        std::fprintf(stderr, "no input to replay\n");
        return 2;
    }
    // Runs once here, and each input in a child forked from here: what it
    // prepares must start no thread (a child would inherit its locks but not
    // the thread; fonts, for one, load on a thread of their own).
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::size_t failed = 0;
    for (const std::string& file : files) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            // A copy of exactly the input's size, as the engine hands it
            // over, so that a read past its end is caught by the sanitizer.
            std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), input.get());
            LLVMFuzzerTestOneInput(input.get(), bytes.size());
            input.reset();
            std::exit(0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) {
            std::perror("waitpid");
            return 2;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            continue;
        }
        ++failed;
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "FAILED %s: %s\n", file.c_str(), strsignal(WTERMSIG(status)));
        } else {
            std::fprintf(stderr, "FAILED %s: exit status %d\n", file.c_str(), WEXITSTATUS(status));
        }
    }
    std::fprintf(stderr, "replayed %zu inputs, %zu failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}

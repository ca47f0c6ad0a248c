// Feeds every file of the corpus folders (or the files) named on the command
// line to the fuzz target's entry point, one after the other, in the
// ordinary build: the corpus's hostile inputs then run with every test, with
// the test build's compiler and sanitizers, and no fuzzing engine is needed.
// The inputs run in a child process, one after the other as the engine runs
// them; a fault ends the child as it would end the program, and a new child
// goes on with the next input, so that every input that fails is named and
// one fault hides no other. The replay fails when one did.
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

constexpr std::size_t kAllDone = static_cast<std::size_t>(-1);

struct Outcome {
    bool broken = false;   // no child could run
    bool clean = false;    // every input ran and the process ended well
    std::size_t last = 0;  // the input running when it failed, or kAllDone
    std::string reason;
};

// The child: tells the parent which input it starts before each one, and
// that it is done once all have run.
[[noreturn]] void ReplayInChild(const std::vector<std::string>& files, std::size_t first,
                                int report) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = first; i < files.size(); ++i) {
        if (write(report, &i, sizeof i) != sizeof i || !ReadFile(files[i], bytes)) {
            std::fprintf(stderr, "cannot read %s\n", files[i].c_str());
            std::_Exit(2);
        }
        // A copy of exactly the input's size, as the engine hands it over,
        // so that a read past its end is caught by the sanitizer.
        std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
    }
    if (write(report, &kAllDone, sizeof kAllDone) != sizeof kAllDone) {
        std::_Exit(2);
    }
    close(report);
    std::exit(0);
}

Outcome RunFrom(const std::vector<std::string>& files, std::size_t first) {
    Outcome outcome;
    outcome.last = first;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        outcome.broken = true;
        outcome.reason = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        outcome.broken = true;
        outcome.reason = std::string("fork: ") + std::strerror(errno);
        return outcome;
    }
    if (child == 0) {
        close(pipe_ends[0]);
        ReplayInChild(files, first, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    std::size_t started = 0;
    while (read(pipe_ends[0], &started, sizeof started) == sizeof started) {
        outcome.last = started;
    }
    close(pipe_ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        outcome.broken = true;
        outcome.reason = std::string("waitpid: ") + std::strerror(errno);
        return outcome;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && outcome.last == kAllDone) {
        outcome.clean = true;
    } else if (WIFSIGNALED(status)) {
        outcome.reason = strsignal(WTERMSIG(status));
    } else {
        outcome.reason = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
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
    // Runs once here, and the inputs in children forked from here: what it
    // prepares must start no thread (a child would inherit its locks but not
    // the thread; fonts, for one, load on a thread of their own).
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::size_t failed = 0;
    for (std::size_t next = 0; next < files.size();) {
        const Outcome outcome = RunFrom(files, next);
        if (outcome.broken) {
            std::fprintf(stderr, "%s\n", outcome.reason.c_str());
            return 2;
        }
        if (outcome.clean) {
            break;
        }
        ++failed;
        if (outcome.last == kAllDone) {
            // Every input ran; the end of the process failed (a leak).
            std::fprintf(stderr, "FAILED at the end of the inputs from %s: %s\n",
                         files[next].c_str(), outcome.reason.c_str());
            break;
        }
        std::fprintf(stderr, "FAILED %s: %s\n", files[outcome.last].c_str(),
                     outcome.reason.c_str());
        next = outcome.last + 1;
    }
    std::fprintf(stderr, "replayed %zu inputs, %zu failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}

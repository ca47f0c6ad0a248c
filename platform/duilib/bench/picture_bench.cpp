// What a picture from outside costs the thread that shows it: the kit's
// loader (what a paint does with a skin's picture) against the outside-picture
// check, on a PNG of 20000 x 20000 pixels (about 1.6 MB that decode to 1.6 GB)
// and on one of 4096 x 4096 (the largest the check lets through). Each run is
// a process of its own, so its peak memory is its own.
//
// Usage: picture_bench [side of the large picture, default 20000]
// Prints, for each run: wall time, peak resident memory, and the memory still
// held once the picture is loaded (the kit keeps what it decodes).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/duilib/ui_picture_check.h"
#include "platform/duilib/ui_render.h"
#include "tests/support/png_file.h"

namespace {

struct Outcome {
    double milliseconds = 0;
    long held_kb = 0;
    int result = 0;
};

long ResidentKb() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs `work` in a child process; false when the child failed.
bool Measure(const char* what, const std::function<int()>& work) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        outcome.result = work();
        outcome.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        outcome.held_kb = ResidentKb();
        const bool sent = write(channel[1], &outcome, sizeof(outcome)) == sizeof(outcome);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    Outcome outcome;
    const bool read_all = read(channel[0], &outcome, sizeof(outcome)) == sizeof(outcome);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !read_all) {
        std::printf("%-44s failed\n", what);
        return false;
    }
    std::printf("%-44s %9.1f ms  peak %7.1f MB  held %7.1f MB  (%s)\n", what, outcome.milliseconds,
                usage.ru_maxrss / 1024.0, outcome.held_kb / 1024.0,
                outcome.result ? "shown" : "refused");
    return true;
}

int Plain(const std::string& file) {
    const std::wstring path(file.begin(), file.end());
    DuiLib::HBITMAP picture = DuiLib::CRenderEngine::LoadImage(path.c_str());
    return picture != nullptr;  // kept, as the paint manager keeps it
}

int Checked(const std::string& file) {
    if (DuiLib::CheckOutsidePicture(file) != DuiLib::PictureCheck::kAccepted) {
        return 0;
    }
    return Plain(file);
}

}  // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 20000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp");
    const std::string large = folder + "/picture_bench_large.png";
    const std::string largest_shown = folder + "/picture_bench_4096.png";
    if (!mirel::test::WriteBlankPng(large, side, side) ||
        !mirel::test::WriteBlankPng(largest_shown, 4096, 4096)) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", folder.c_str());
        return 1;
    }
    FILE* file = std::fopen(large.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    std::printf("%d x %d RGBA PNG: %ld bytes\n", side, side, std::ftell(file));
    std::fclose(file);

    const std::string big = std::to_string(side) + " x " + std::to_string(side);
    bool ok = Measure(("kit loader, " + big).c_str(), [&] { return Plain(large); });
    ok = Measure(("checked, " + big).c_str(), [&] { return Checked(large); }) && ok;
    ok = Measure("kit loader, 4096 x 4096", [&] { return Plain(largest_shown); }) && ok;
    ok = Measure("checked, 4096 x 4096", [&] { return Checked(largest_shown); }) && ok;
    std::remove(large.c_str());
    std::remove(largest_shown.c_str());
    return ok ? 0 : 1;
}

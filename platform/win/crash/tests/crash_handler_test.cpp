/*
 * Checks the fatal-signal handler from outside the crashing process. Each test forks a child with
 * EXPECT_EXIT, installs the handler with the fixture's configuration and makes the child crash.
 * The parent then inspects what the child left in the test home: the dump's name, text and
 * permissions. The fixture's reporter is a shell script that writes its argument count into a
 * marker file, so the parent can tell that it ran and how it was called. The last test puts a
 * second handler on top and checks that reconfiguring leaves it in place.
 */
#include "platform/win/crash/crash_handler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/test_home.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

// A real access fault: a write to a page that allows no access (a null
// pointer would be caught by the undefined-behaviour checker first).
void* NoAccessPage() {
    // One private anonymous page that allows no access, so the first write to it faults with
    // SIGSEGV and nothing outside this process is touched.
    return mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

// noinline keeps the faulting store in a call of its own. volatile keeps the compiler from
// dropping a store whose value is never read.
[[gnu::noinline]] void CrashAt(void* page) {
    *static_cast<volatile int*>(page) = 42;
}

// Maps the page and faults on it in one call, for tests that do not compare the fault address.
[[gnu::noinline]] void CrashNow() {
    CrashAt(NoAccessPage());
}

void NoCoreFile() {
    rlimit none{0, 0};
    // A core-size limit of zero keeps the crashing child from leaving a core file; the process
    // still ends by the signal, which EXPECT_EXIT checks.
    setrlimit(RLIMIT_CORE, &none);
}

// Gives the full paths of the folder's .dmp entries in directory order; callers sort them when the
// order matters.
std::vector<std::string> Dumps(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".dmp") {
            names.push_back(entry.path().string());
        }
    }
    return names;
}

bool WaitForFile(const std::string& path) {
    // Polls up to 100 times at 50 ms, about five seconds in all, because the reporter may still be
    // running when the crashed child is already reaped.
    for (int i = 0; i < 100; ++i) {
        if (mirel::test::PathExists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class FatalSignal : public testing::Test {
protected:
    void SetUp() override {
        // The child must share this test's home, so it is forked, not started anew.
        GTEST_FLAG_SET(death_test_style, "fast");
        reporter_ = home_.Root() + "/Reporter";
        marker_ = home_.Root() + "/reporter-ran";
        // The script writes $#, its number of arguments, into the marker file, so the test can
        // check that the reporter gets none.
        WriteFile(reporter_, "#!/bin/sh\necho \"$#\" > '" + marker_ + "'\n");
        chmod(reporter_.c_str(), 0755);
        // There is no separator before the version: the first test expects the file name to start
        // with exactly this text, followed by the crash time.
        config_.dumpPathPrefix = home_.Root() + "/crash_test" + "v1.0.0.9.";
        config_.reporterPath = reporter_;
        config_.headerText = "version: v1.0.0.9\n";
    }

    TestHome home_;
    std::string reporter_;
    std::string marker_;
    win::CrashHandlerConfig config_;
};

TEST_F(FatalSignal, WritesTheDumpStartsTheReporterAndDiesOfTheSignal) {
    // Taken before the child runs, so the time in the dump's name must lie between this value and
    // the time after the child's death.
    auto before = std::time(nullptr);
    // Mapped in the parent so the address is known here; the forked child inherits the same
    // mapping and faults at exactly this address.
    void* page = NoAccessPage();
    EXPECT_EXIT(
        {
            NoCoreFile();
            if (!win::InstallFatalSignalHandler(config_)) {
                // Exit code 3 instead of a signal, so a failed install fails the expectation
                // rather than passing as a crash.
                _exit(3);
            }
            CrashAt(page);
        },
        testing::KilledBySignal(SIGSEGV), "");
    auto dumps = Dumps(home_.Root());
    ASSERT_EQ(dumps.size(), 1u);
    std::string name = std::filesystem::path(dumps[0]).filename().string();
    const std::string prefix = "crash_testv1.0.0.9.";
    ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    // stol reads the digits up to the suffix's dot: a name ending in "v1.0.0.9.123.dmp" gives 123.
    long stamp = std::stol(name.substr(prefix.size()));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, std::time(nullptr));
    EXPECT_EQ(name.substr(name.size() - 4), ".dmp");

    std::string dump = ReadFile(dumps[0]);
    EXPECT_EQ(dump.rfind(std::string(win::kCrashDumpMagic) + "\n", 0), 0u);
    EXPECT_NE(dump.find("signal: 11 SIGSEGV\n"), std::string::npos);
    std::ostringstream address;
    // Formatted the way operator<< prints a void*, so the dump must print the address in the same
    // form.
    address << "fault address: " << page << "\n";
    EXPECT_NE(dump.find(address.str()), std::string::npos) << address.str();
    EXPECT_NE(dump.find("version: v1.0.0.9\n"), std::string::npos);
    EXPECT_NE(dump.find("backtrace:\n  #0 0x"), std::string::npos);
    // The module list names the test binary, and its name ends a line.
    EXPECT_NE(dump.find("win_crash_test\n"), std::string::npos) << "the test binary's module";
    EXPECT_EQ(dump.substr(dump.size() - 4), "end\n");
    struct stat info;
    ASSERT_EQ(stat(dumps[0].c_str(), &info), 0);
    // The handler must create the dump readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(WaitForFile(marker_)) << "the reporter did not start";
    EXPECT_EQ(ReadFile(marker_), "0\n") << "the reporter takes no arguments";
}

TEST_F(FatalSignal, ACrashOnAnotherThreadAndAnAbortAreReportedToo) {
    EXPECT_EXIT(
        {
            NoCoreFile();
            win::InstallFatalSignalHandler(config_);
            std::thread([] { CrashNow(); }).join();
        },
        testing::KilledBySignal(SIGSEGV), "");
    // This prefix sorts before crash_test. The reporter path is cleared, so no reporter is started
    // for this crash.
    config_.dumpPathPrefix = home_.Root() + "/abort.";
    config_.reporterPath.clear();
    EXPECT_EXIT(
        {
            NoCoreFile();
            win::InstallFatalSignalHandler(config_);
            abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    auto dumps = Dumps(home_.Root());
    ASSERT_EQ(dumps.size(), 2u);
    // "abort." sorts before "crash_test", so after sorting the abort's dump comes first.
    std::sort(dumps.begin(), dumps.end());
    std::string aborted = ReadFile(dumps[0]);
    EXPECT_NE(aborted.find("signal: 6 SIGABRT\n"), std::string::npos) << dumps[0];
    std::string threaded = ReadFile(dumps[1]);
    // Returns the text after the key up to the end of its line, or the empty text when the key is
    // missing.
    auto line = [](const std::string& dump, const std::string& key) {
        size_t at = dump.find(key);
        return at == std::string::npos
                   ? std::string()
                   : dump.substr(at + key.size(), dump.find('\n', at) - at - key.size());
    };
    // The fault came on a second thread, so the thread id in the dump must differ from the process
    // id.
    EXPECT_NE(line(threaded, "process: "), line(threaded, "thread: "));
}

// Without a folder to write into there is no dump, but the process still
// ends as a crash and the reporter still starts.
TEST_F(FatalSignal, AMissingFolderStillEndsTheProcessAsACrash) {
    // The folder is never created, so the dump cannot be opened; the check below makes sure the
    // handler does not create it either.
    config_.dumpPathPrefix = home_.Root() + "/missing/x.";
    EXPECT_EXIT(
        {
            NoCoreFile();
            win::InstallFatalSignalHandler(config_);
            CrashNow();
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(mirel::test::PathExists(home_.Root() + "/missing"));
    EXPECT_TRUE(WaitForFile(marker_));
}

// A library's fault handler put on top of ours after it was installed, as a
// script engine does for the faults it takes itself: it leaves a mark and
// hands the signal down.
struct sigaction g_below;
// A fixed buffer filled in the parent before the fork, so the handler can open the mark's path
// without building a string at signal time.
char g_top_mark[4096];

// Marks that it ran using only open and close, then passes the signal to the handler that
// sigaction stored in g_below.
void TopHandler(int signal_number, siginfo_t* info, void* context) {
    int fd = open(g_top_mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
    }
    g_below.sa_sigaction(signal_number, info, context);
}

TEST_F(FatalSignal, ANewConfigurationLeavesAHandlerOnTopInItsPlace) {
    EXPECT_FALSE(win::ConfigureFatalSignalHandler(config_)) << "nothing installed yet";
    const std::string top_mark = home_.Root() + "/top-ran";
    // Filled before EXPECT_EXIT forks, so the child inherits the path.
    std::snprintf(g_top_mark, sizeof g_top_mark, "%s", top_mark.c_str());
    EXPECT_EXIT(
        {
            NoCoreFile();
            // Installed before the configuration is known: it writes nothing.
            if (!win::InstallFatalSignalHandler(win::CrashHandlerConfig())) {
                _exit(3);
            }
            struct sigaction top {};
            top.sa_sigaction = TopHandler;
            top.sa_flags = SA_SIGINFO;
            sigaction(SIGSEGV, &top, &g_below);
            win::CrashHandlerConfig too_long = config_;
            too_long.dumpPathSuffix.assign(100, 'x');
            if (win::ConfigureFatalSignalHandler(too_long) ||
                !win::ConfigureFatalSignalHandler(config_)) {
                // Exit code 4 means the configuration with the 100-character suffix was accepted,
                // or the real configuration was refused.
                _exit(4);
            }
            CrashNow();
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The top handler ran and passed the fault down, and the dump carries the configured prefix,
    // so the new configuration reached the handler below without reinstalling it.
    EXPECT_TRUE(mirel::test::PathExists(top_mark)) << "the handler on top was passed over";
    auto dumps = Dumps(home_.Root());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(std::filesystem::path(dumps[0]).filename().string().rfind("crash_testv1.0.0.9.", 0),
              0u);
    EXPECT_TRUE(WaitForFile(marker_));
}

}  // namespace

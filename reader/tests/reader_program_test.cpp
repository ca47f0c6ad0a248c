// The MirelReader program itself, started as the shell starts it: its
// window as other programs find it, its end, a crash, and no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/sysutil/desktop_opener.h"
#include "platform/win/crash/crash_handler.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/ui/window.h"
#include "reader/document/tests/document_files.h"
#include "reader/reader_crash.h"
#include "tests/support/poll.h"
#include "tests/support/process_windows.h"
#include "tests/support/test_home.h"

extern char** environ;

namespace mirel::reader {
namespace {

using test::ReadFixture;
using test::WriteDocument;

class ReaderProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no display";
        }
        document_ = home_.Tmp() + "/questions.mr";
        WriteDocument(document_, ReadFixture("questions.json"));
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the program with the arguments; `unset` names variables the
    // program must not see.
    void Start(std::vector<std::string> args, std::vector<std::string> unset = {}) {
        StartProgram(MIREL_READER_PATH, std::move(args), std::move(unset));
    }
    // `errors`, when given, becomes the program's standard error.
    void StartProgram(const std::string& program, std::vector<std::string> args,
                      std::vector<std::string> unset = {}, int errors = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool drop =
                entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0;
            for (const std::string& name : unset) {
                drop = drop || entry.rfind(name + "=", 0) == 0;
            }
            if (!drop) {
                env.push_back(entry);
            }
        }
        // The engine and the desktop libraries keep memory until exit; in a
        // sanitizer build that is no failure of the program.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errors >= 0) {
            posix_spawn_file_actions_adddup2(&actions, errors, 2);
        }
        const int started =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(started, 0);
    }

    // Waits for the program's end; its wait status.
    int WaitForExit(int timeout_ms = 20000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }

    // The window of this test's own program: readers of other tests may
    // show theirs meanwhile.
    win::HWND WaitForWindow(const wchar_t* class_name) {
        for (int i = 0; i < 400; ++i) {
            if (win::HWND found = mirel::test::WindowOfProcess(pid_, class_name)) {
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return nullptr;
    }

    mirel::test::TestHome home_;
    std::string document_;
    pid_t pid_ = -1;
};

TEST_F(ReaderProgram, OpensItsOwnWindowThatMirelDeskNeverFindsAndEndsWhenItIsClosed) {
    Start({document_});
    win::HWND window = WaitForWindow(L"MRReaderMainFrame");
    ASSERT_NE(window, nullptr);
    win::DWORD process = 0;
    win::GetWindowThreadProcessId(window, &process);
    EXPECT_EQ(process, static_cast<win::DWORD>(pid_));
    EXPECT_EQ(win::GetWindowTextString(window), L"Ostrel阅读器");
    win::RECT rect;
    ASSERT_TRUE(win::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 303);
    // MirelDesk looks for its running main window by this class.
    EXPECT_EQ(mirel::test::WindowOfProcess(pid_, L"MRDKUIMainFrame"), nullptr);

    win::PostMessageW(window, win::WM_CLOSE, 0, 0);
    int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ReaderProgram, ACrashWritesADumpIntoANewCrashFolderAndEndsAsAFailure) {
    const std::string folder = home_.DataHome() + "/Mirel/crashdump";
    ASSERT_FALSE(mirel::test::PathExists(folder));
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    Start({document_});
    ASSERT_NE(WaitForWindow(L"MRReaderMainFrame"), nullptr);
    const long before = static_cast<long>(std::time(nullptr));
    kill(pid_, SIGSEGV);
    int status = WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::vector<std::string> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        dumps.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(dumps.size(), 1u);
    const std::string& name = dumps[0];
    ASSERT_EQ(name.rfind("MirelReader.", 0), 0u) << name;
    ASSERT_GT(name.size(), std::string("MirelReader..dmp").size());
    EXPECT_EQ(name.substr(name.size() - 4), ".dmp");
    long seconds = std::stol(name.substr(12, name.size() - 16));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, static_cast<long>(std::time(nullptr)));
    EXPECT_EQ(test::Wide(folder + "/" + name),
              BuildDumpFileName(test::Wide(folder + "/"), L"MirelReader", seconds));
    std::string dump = mirel::test::ReadFile(folder + "/" + name);
    EXPECT_EQ(dump.rfind(win::kCrashDumpMagic, 0), 0u);
}

TEST_F(ReaderProgram, WithoutADisplayItEndsAtOnceAsAFailure) {
    Start({document_}, {"DISPLAY", "WAYLAND_DISPLAY"});
    int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

// What the program writes on standard error until `wanted` shows in it or
// the time is up.
std::string ReadUntil(int fd, const std::string& wanted, int timeout_ms = 30000) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (text.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// ASCII text as a UTF-16LE log holds it.
std::string Utf16Le(const std::string& ascii) {
    std::string text;
    for (char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

// A document_key setting that is not a key is the deployment's fault: the
// program says so where the one who set it looks, naming the setting and
// never its value, instead of calling every document damaged.
TEST_F(ReaderProgram, AnInvalidDocumentKeySettingIsToldOnStandardErrorAndInTheLog) {
    test::ScopedEnv badKey("MIREL_DOCUMENT_KEY", "0123456789abcdef-not-a-key");
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    StartProgram(MIREL_READER_PATH, {document_}, {}, errors[1]);
    close(errors[1]);
    const std::string said = ReadUntil(errors[0], "no document can be opened");
    close(errors[0]);
    EXPECT_NE(said.find("document_key setting"), std::string::npos) << said;
    EXPECT_NE(said.find("MIREL_DOCUMENT_KEY"), std::string::npos) << said;
    EXPECT_EQ(said.find("not-a-key"), std::string::npos) << said;

    const std::string log =
        mirel::test::ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelReader.log");
    EXPECT_NE(log.find(Utf16Le("the document_key setting is not 32 hexadecimal digits")),
              std::string::npos);
    EXPECT_EQ(log.find(Utf16Le("not-a-key")), std::string::npos);

    win::HWND window = WaitForWindow(L"MRReaderMainFrame");
    ASSERT_NE(window, nullptr);
    win::PostMessageW(window, win::WM_CLOSE, 0, 0);
    const int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The running MirelReader processes whose arguments name the document.
std::vector<pid_t> ReadersOf(const std::string& document) {
    std::vector<pid_t> readers;
    std::vector<win::ProcessEntry> processes;
    win::GetProcessList(&processes);
    for (const win::ProcessEntry& process : processes) {
        if (process.exeName != L"MirelReader") {
            continue;
        }
        std::string arguments =
            mirel::test::ReadFile("/proc/" + std::to_string(process.pid) + "/cmdline");
        std::replace(arguments.begin(), arguments.end(), '\0', '\n');
        if (arguments.find("\n" + document + "\n") != std::string::npos) {
            readers.push_back(static_cast<pid_t>(process.pid));
        }
    }
    return readers;
}

// Runs a tool to its end; its exit code, -1 when it could not run.
int RunTool(std::vector<std::string> args, std::string* output = nullptr) {
    std::string command;
    for (const std::string& arg : args) {
        command += "'" + arg + "' ";
    }
    command += "2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    std::string text;
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, n);
    }
    int status = pclose(pipe);
    if (output) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReaderProgram, TheInstallStepLaysOutTheProductAndRegistersTheMrType) {
    // A space in the prefix: the desktop entry must quote the program.
    const std::string prefix = home_.Root() + "/install root";
    std::string log;
    ASSERT_EQ(
        RunTool({MIREL_CMAKE_COMMAND, "--install", MIREL_BUILD_DIR, "--prefix", prefix}, &log), 0)
        << log;
    const std::string program_dir = prefix + "/lib/mirel";
    for (const char* file :
         {"MirelReader", "style.css", "skin/MirelReader/main_frame.xml",
          "skin/MirelReader/common/close.png", "skin/MirelDesk/GmPromptsWnd.xml"}) {
        EXPECT_TRUE(mirel::test::PathExists(program_dir + "/" + file)) << file;
    }
    EXPECT_EQ(access((program_dir + "/MirelReader").c_str(), X_OK), 0);

    const std::string entry = prefix + "/share/applications/mirel-reader.desktop";
    std::string text = mirel::test::ReadFile(entry);
    EXPECT_NE(text.find("Exec=\"" + program_dir + "/MirelReader\" %f\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("MimeType=application/x-mirel-document;\n"), std::string::npos);
    std::string problems;
    EXPECT_EQ(RunTool({"desktop-file-validate", entry}, &problems), 0) << problems;
    // The desktop's caches of the prefix know the type and its program.
    EXPECT_NE(mirel::test::ReadFile(prefix + "/share/mime/globs2")
                  .find(":application/x-mirel-document:*.mr"),
              std::string::npos);
    EXPECT_NE(mirel::test::ReadFile(prefix + "/share/applications/mimeinfo.cache")
                  .find("application/x-mirel-document=mirel-reader.desktop;"),
              std::string::npos);
    EXPECT_TRUE(
        mirel::test::PathExists(prefix + "/share/icons/hicolor/scalable/apps/mirel-reader.svg"));

    // The installed program finds its skin and shows the document.
    StartProgram(program_dir + "/MirelReader", {document_});
    win::HWND window = WaitForWindow(L"MRReaderMainFrame");
    ASSERT_NE(window, nullptr);
    win::PostMessageW(window, win::WM_CLOSE, 0, 0);
    int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The run of tools/run.sh registers the build's reader for papers in the
// run's own data home: the desktop's opener, as the download manager's
// "打开" uses it, then starts that reader with the paper.
TEST_F(ReaderProgram, ARunsOwnRegistrationOpensAPaperWithTheBuildsReader) {
    const std::string bin = std::filesystem::path(MIREL_READER_PATH).parent_path().string();
    const std::string script =
        std::string(std::getenv("MIREL_SOURCE_DIR")) + "/tools/register_run_reader.sh";
    std::string log;
    ASSERT_EQ(RunTool({script, bin, home_.DataHome()}, &log), 0) << log;
    EXPECT_NE(mirel::test::ReadFile(home_.DataHome() + "/applications/mirel-reader.desktop")
                  .find("Exec=\"" + bin + "/MirelReader\" %f\n"),
              std::string::npos);

    std::atomic<bool> told{false};
    std::atomic<bool> opened{false};
    ASSERT_EQ(mirel::OpenOnDesktop(win::FromSystemPath(document_), mirel::OpenKind::kFile,
                                   [&](const mirel::OpenEnd& end) {
                                       opened = end.opened;
                                       told = true;
                                   }),
              mirel::OpenRequest::kAccepted);
    ASSERT_TRUE(mirel::test::Poll([&] { return told.load(); }, 30000));
    EXPECT_TRUE(opened);
    // The reader the desktop started shows this paper.
    win::HWND window = nullptr;
    ASSERT_TRUE(mirel::test::Poll(
        [&] {
            for (pid_t reader : ReadersOf(document_)) {
                if ((window = mirel::test::WindowOfProcess(reader, L"MRReaderMainFrame"))) {
                    pid_ = reader;
                    return true;
                }
            }
            return false;
        },
        20000));
    win::PostMessageW(window, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(mirel::test::Poll([&] { return ReadersOf(document_).empty(); }, 20000));
    pid_ = -1;  // the desktop's child, not this test's to wait for
}

}  // namespace
}  // namespace mirel::reader

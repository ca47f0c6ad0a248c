// The MirelReader program itself, started as the shell starts it: its
// window as other programs find it, its end, a crash, and no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/crash/crash_handler.h"
#include "platform/win/ui/window.h"
#include "reader/document/tests/document_files.h"
#include "reader/reader_crash.h"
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
    void StartProgram(const std::string& program, std::vector<std::string> args,
                      std::vector<std::string> unset = {}) {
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
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()),
                  0);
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

    win::HWND WaitForWindow(const wchar_t* class_name) {
        for (int i = 0; i < 400; ++i) {
            if (win::HWND found = win::FindWindowW(class_name, nullptr)) {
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
    EXPECT_EQ(win::FindWindowW(L"MRDKUIMainFrame", nullptr), nullptr);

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

}  // namespace
}  // namespace mirel::reader

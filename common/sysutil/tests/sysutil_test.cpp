/*
 * Tests the system helpers on the real system: conversion of text to UTF-8 and to the ANSI code
 * page, naming the app data folder, finding and creating folders with Windows-style last errors,
 * and reporting the OS version. It also tests ending updater processes. The process tests start
 * real children with posix_spawn through Spawn. They then watch them with Ended, which reaps, and
 * Running, which does not, so that a child's state can be checked more than once.
 */
#include "common/sysutil/sysutil.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"

// environ is passed to posix_spawn so that each child runs with this process's environment.
extern char** environ;

namespace {

using mirel::test::PathExists;
using mirel::test::TestHome;
using mirel::test::WriteFile;

std::wstring W(const std::string& path) {
    return win::FromSystemPath(path);
}

TEST(TextConversion, Utf8BothWays) {
    EXPECT_EQ(WideToUtf8(L"语文"), "\xE8\xAF\xAD\xE6\x96\x87");
    EXPECT_EQ(Utf8ToWide("\xE8\xAF\xAD\xE6\x96\x87"), L"语文");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToUtf8(L""), "");
    // Conversion stops at the first zero, so "ab\0cd" of five characters gives "ab".
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    // The literal is split so that b is not read as a further hex digit of \xFF. The invalid byte
    // becomes U+FFFD.
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a\xFFFD"
              L"b");
}

TEST(TextConversion, AnsiCodePage) {
    struct Case {
        std::wstring wide;
        std::string replaced;  // WideToAnsiString
        std::string stopped;   // WideToAnsiChs
    };
    // Where a character cannot be mapped, WideToAnsiString puts '?' and goes on, while
    // WideToAnsiChs stops there. So an unmappable first character leaves WideToAnsiChs empty.
    const Case cases[] = {
        {L"语文", "\xD3\xEF\xCE\xC4", "\xD3\xEF\xCE\xC4"},
        {L"a\U0001F600b", "a?b", "a"},
        {L"\x0E01语", "?\xD3\xEF", ""},
        {std::wstring(L"语\0文", 3), "\xD3\xEF", "\xD3\xEF"},
        {L"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToAnsiString(c.wide), c.replaced);
        EXPECT_EQ(WideToAnsiChs(c.wide), c.stopped);
    }
    EXPECT_EQ(AnsiToWideString("\xD3\xEF\xCE\xC4"), L"语文");
    EXPECT_EQ(AnsiToWideString(std::string("\xD3\xEF\0\xCE\xC4", 5)), L"语");
    EXPECT_EQ(AnsiToWideString("a\xD3"), L"a\xFFFD");

    std::string out = "unchanged";
    // A null text returns 0 and leaves out as it was.
    EXPECT_EQ(WideToAnsi(nullptr, out), 0);
    EXPECT_EQ(out, "unchanged");
    // Returns 1 even though the second character cannot be mapped; it becomes '?'.
    EXPECT_EQ(WideToAnsi(L"文\x0E01", out), 1);
    EXPECT_EQ(out, "\xCE\xC4?");
}

TEST(AppFolders, DataFolderIsNamedNotCreated) {
    TestHome home;
    std::string local = home.Root() + "/fresh/share";
    // XDG_DATA_HOME is pointed at a folder that does not exist yet, so the test can see what
    // InitAppDataDir creates.
    setenv("XDG_DATA_HOME", local.c_str(), 1);
    InitAppDataDir();
    EXPECT_EQ(GetAppDataDir(), W(local + "/Mirel"));
    EXPECT_TRUE(PathExists(local)) << "the local data folder is made, as CSIDL_FLAG_CREATE does";
    EXPECT_FALSE(PathExists(local + "/Mirel"));
}

TEST(AppFolders, FolderExistsAndCreateFolder) {
    TestHome home;
    const std::string root = home.Root();
    WriteFile(root + "/file", "x");
    EXPECT_TRUE(FolderExists(W(root)));
    // FolderExists finds the folder without a separator but not with one.
    EXPECT_FALSE(FolderExists(W(root + "/"))) << "a trailing separator is never found";
    EXPECT_FALSE(FolderExists(W(root + "/file")));
    EXPECT_FALSE(FolderExists(W(root + "/missing")));
    EXPECT_FALSE(FolderExists(L""));

    EXPECT_TRUE(CreateFolder(W(root + "/tmp2/")));
    EXPECT_TRUE(FolderExists(W(root + "/tmp2")));
    // A second create fails, and win::GetLastError tells why.
    EXPECT_FALSE(CreateFolder(W(root + "/tmp2")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateFolder(W(root + "/a/b")));
    // Creating a folder whose parent is missing fails with ERROR_PATH_NOT_FOUND and leaves no
    // parent behind.
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(PathExists(root + "/a"));
}

TEST(SystemInfo, MajorVersionAlwaysReadsAsACurrentSystem) {
    // Callers take 6 or more for a current system; the kernel's number
    // (a 5.x kernel on an older distribution) plays no part.
    unsigned int major = 0;
    ASSERT_TRUE(GetOsMajorVersion(major));
    EXPECT_GE(major, 6u);
    // The value reported is the constant kCurrentSystemMajorVersion, whatever kernel is running.
    EXPECT_EQ(major, kCurrentSystemMajorVersion);
}

TEST(SystemInfo, VersionTextHasTheWindowsShape) {
    struct Case {
        const char* osRelease;
        const char* kernel;
        std::wstring text;
    };
    // PRETTY_NAME is used when present, else NAME and VERSION. Single or double quotes are
    // removed, and an escaped quote becomes a plain one. Build is the kernel release's third
    // number: "6.5.12" gives 12, while "6.8" has none and gives 0. With no data, the name is
    // "Linux" and the kernel part is left empty.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "6.1.0-13-amd64", L"Debian GNU/Linux 12 (bookworm) Build:0 6.1.0-13-amd64"},
        {"NAME='Fedora Linux'\nVERSION=\"39 (Workstation)\"\n", "6.5.12-300.fc39.x86_64",
         L"Fedora Linux 39 (Workstation) Build:12 6.5.12-300.fc39.x86_64"},
        {"NAME=Alpine\n", "6.8", L"Alpine Build:0 6.8"},
        {"PRETTY_NAME=\"Quote \\\" inside\"\n", "5.15.7", L"Quote \" inside Build:7 5.15.7"},
        {"", "", L"Linux Build:0 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeOsVersionText(c.osRelease, c.kernel), c.text) << c.kernel;
    }
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    std::string text = win::WideToMultiByte(win::CodePage::Utf8, GetOsVersionText());
    // The running kernel's release is matched literally, because regex_replace puts a backslash
    // before each ".", "+", "(" and ")" in it.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(".+ Build:[0-9]+ " +
                         std::regex_replace(name.release, std::regex(R"([.+()])"), R"(\$&)"))))
        << text;
}

pid_t Spawn(const std::string& program) {
    // The "60" argument keeps a copy of sleep running well past the end of the test.
    const char* argv[] = {program.c_str(), "60", nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv),
                          environ),
              0)
        << program;
    return pid;
}

// Reaps the child when it has ended within a few seconds.
bool Ended(pid_t pid) {
    // 500 waits of 10 ms each give the child about five seconds to end.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Looks without reaping: a child that has ended stays waitable.
bool Running(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child waitable, and a zero si_pid means that no child changed state,
    // so it is still running.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

TEST(UpdateProcess, TerminateById) {
    // An id of 0 is refused before any signal is sent.
    EXPECT_EQ(TerminateProcessById(0), win::ERROR_INVALID_PARAMETER);
    pid_t child = Spawn("/bin/sleep");
    ASSERT_GT(child, 0);
    EXPECT_EQ(TerminateProcessById(static_cast<win::DWORD>(child)), 0u);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The child has been reaped, so a second kill finds no process and still reports 0.
    EXPECT_EQ(TerminateProcessById(static_cast<win::DWORD>(child)), 0u)
        << "a process that no longer exists counts as ended";
}

TEST(UpdateProcess, EndsOnlyThisInstallationsUpdaterOneAtATime) {
    TestHome home;
    std::string program = home.Root() + "/program";
    std::string elsewhere = home.Root() + "/elsewhere";
    ASSERT_TRUE(win::CreateDirectory(W(program)));
    ASSERT_TRUE(win::CreateDirectory(W(elsewhere)));
    // The same program under the updater's name in two folders: only the one in the module folder
    // counts as this installation's updater.
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(program + "/Update"), true));
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(elsewhere + "/Update"), true));
    // The program folder is resolved with realpath before it is set as the module folder, from
    // which KillUpdateProcesses builds the updater's path.
    char* real = realpath(program.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    win::OverrideModuleFolderForTest(W(real));
    free(real);

    pid_t first = Spawn(program + "/Update");
    pid_t second = Spawn(program + "/Update");
    pid_t stranger = Spawn(elsewhere + "/Update");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(stranger, 0);

    EXPECT_EQ(KillUpdateProcesses(), 1);
    // The pause gives the SIGKILL time to take effect before the children are inspected.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool firstRunning = Running(first);
    bool secondRunning = Running(second);
    EXPECT_NE(firstRunning, secondRunning) << "exactly one updater is ended per call";
    EXPECT_TRUE(Ended(firstRunning ? second : first));

    EXPECT_EQ(KillUpdateProcesses(), 1);
    EXPECT_TRUE(Ended(firstRunning ? first : second));
    // With no updater left, the list holds no process to fail on, so the call returns 1.
    EXPECT_EQ(KillUpdateProcesses(), 1) << "no updater running";

    EXPECT_TRUE(Running(stranger)) << "a program of the same name elsewhere is left alone";
    kill(stranger, SIGKILL);
    EXPECT_TRUE(Ended(stranger));
    // Clearing the override gives later tests the real module folder again.
    win::OverrideModuleFolderForTest(L"");
}

}  // namespace

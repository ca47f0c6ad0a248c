#include "platform/win/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"

extern char** environ;

namespace {

std::optional<win::ProcessEntry> FindProcess(win::DWORD pid) {
    std::vector<win::ProcessEntry> list;
    EXPECT_TRUE(win::GetProcessList(&list));
    for (const win::ProcessEntry& entry : list) {
        if (entry.pid == pid) {
            return entry;
        }
    }
    return std::nullopt;
}

pid_t Spawn(const std::string& program) {
    const char* argv[] = {program.c_str(), "60", nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv),
                            environ);
    EXPECT_EQ(error, 0) << program;
    return error == 0 ? pid : -1;
}

TEST(Process, ListShowsThisProcess) {
    std::optional<win::ProcessEntry> self = FindProcess(win::GetCurrentProcessId());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->exeName, L"win_test");
    EXPECT_EQ(self->exePath, win::GetModuleFileName());
    EXPECT_EQ(self->parentPid, static_cast<win::DWORD>(getppid()));
}

TEST(Process, ChildIsListedAndEnded) {
    mirel::test::TestHome home;
    std::string copy = home.Root() + "/Update";
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", win::FromSystemPath(copy), true));
    pid_t child = Spawn(copy);
    ASSERT_GT(child, 0);
    // The executable may go away while it runs: its path is still known.
    ASSERT_EQ(unlink(copy.c_str()), 0);

    std::optional<win::ProcessEntry> entry = FindProcess(static_cast<win::DWORD>(child));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exeName, L"Update");
    EXPECT_EQ(entry->exePath, win::FromSystemPath(copy));
    EXPECT_EQ(entry->parentPid, win::GetCurrentProcessId());
    // Asked for by its executable alone, it is found by the path it was
    // started from, and nothing else is.
    std::vector<win::DWORD> runners;
    ASSERT_TRUE(win::GetProcessIdsOfExecutable(copy, &runners));
    EXPECT_EQ(runners, std::vector<win::DWORD>{static_cast<win::DWORD>(child)});
    ASSERT_TRUE(win::GetProcessIdsOfExecutable(copy + "-not-started", &runners));
    EXPECT_TRUE(runners.empty());

    EXPECT_TRUE(win::KillProcess(static_cast<win::DWORD>(child)));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_FALSE(win::KillProcess(static_cast<win::DWORD>(child)));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

// The kernel's mark of a removed executable is also a name a file can
// have: a program of that very name is not the one without the mark, and
// once it is removed, its name keeps the part that was its own.
TEST(Process, ANameEndingLikeTheRemovedMarkIsTheProgramsOwn) {
    mirel::test::TestHome home;
    const std::string updater = home.Root() + "/Update";
    const std::string namesake = updater + " (deleted)";
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", win::FromSystemPath(namesake), true));
    pid_t child = Spawn(namesake);
    ASSERT_GT(child, 0);
    for (bool removed : {false, true}) {
        std::optional<win::ProcessEntry> entry = FindProcess(static_cast<win::DWORD>(child));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->exeSystemPath, namesake) << removed;
        std::vector<win::DWORD> runners;
        ASSERT_TRUE(win::GetProcessIdsOfExecutable(updater, &runners));
        EXPECT_TRUE(runners.empty()) << removed;
        ASSERT_TRUE(win::GetProcessIdsOfExecutable(namesake, &runners));
        EXPECT_EQ(runners, std::vector<win::DWORD>{static_cast<win::DWORD>(child)}) << removed;
        if (!removed) {
            ASSERT_EQ(unlink(namesake.c_str()), 0);
        }
    }
    EXPECT_TRUE(win::KillProcess(static_cast<win::DWORD>(child)));
    waitpid(child, nullptr, 0);
}

TEST(Process, KillRefusesIdsNoProcessHas) {
    EXPECT_FALSE(win::KillProcess(0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    // Not the code of an ended process: a refused id was never ended.
    for (win::DWORD pid : {0xFFFFFFFFu, 0x80000000u}) {
        EXPECT_FALSE(win::KillProcess(pid)) << pid;
        EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_SUPPORTED) << pid;
    }
}

TEST(Process, KillWithoutPermissionIsAccessDenied) {
    if (getuid() == 0) {
        GTEST_SKIP() << "root may end every process";
    }
    EXPECT_FALSE(win::KillProcess(1));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

}  // namespace

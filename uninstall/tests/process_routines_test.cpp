// Ending the product's programs: every one whose executable is the program
// folder's, never a namesake elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/files.h"
#include "tests/support/test_home.h"
#include "uninstall/path_checks.h"
#include "uninstall/process_routines.h"
#include "uninstall/tests/uninstall_fixture.h"

extern char** environ;

namespace mirel::uninstall {
namespace {

using mirel::test::TestHome;
using test::MakeFolder;
using test::W;

// Starts the program with the argument "60", so copies of /bin/sleep keep running a minute. The
// path is taken as given. Returns -1 when the spawn fails.
pid_t Spawn(const std::string& program) {
    std::string arg0 = program;
    std::string arg1 = "60";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// Reaps the child when it ends within a few seconds.
bool Ended(pid_t pid) {
    // Up to 500 checks 10 ms apart, about five seconds. WNOHANG returns the pid only once the
    // child has ended, and that call reaps it.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Running(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped. si_pid stays 0 while the child has not ended, which
    // counts as running.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

TEST(ProcessRoutines, EndEveryRunningProgramOfTheProductAndNoNamesake) {
    TestHome home;
    const std::string product = home.Root() + "/product";
    const std::string elsewhere = home.Root() + "/elsewhere";
    MakeFolder(product);
    MakeFolder(elsewhere);
    for (const std::string& folder : {product, elsewhere}) {
        // Copies of sleep bear the product's program names both in the product folder and
        // elsewhere; only those in the product folder are the product's.
        ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(folder + "/MirelDesk"), true));
    }
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(product + "/MirelReader"), true));
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(elsewhere + "/Update"), true));
    // The routines expect the canonical folder, as the real executable paths in the process list
    // are compared with it.
    const std::string folder = ResolvePath(product);

    pid_t stranger = Spawn(elsewhere + "/MirelDesk");
    pid_t strangerUpdate = Spawn(elsewhere + "/Update");
    ASSERT_GT(stranger, 0);
    ASSERT_GT(strangerUpdate, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Only the namesakes run at this point: nothing counts as running, and each kill returns 1 for
    // "none runs".
    EXPECT_FALSE(IsAnyProcessRunning(folder)) << "namesakes elsewhere are not the product's";
    EXPECT_EQ(KillProcessByName(folder, L"MirelDesk"), 1);
    EXPECT_EQ(KillProcessByName(folder, L"Update"), 1);

    // Five readers of the install, as a user leaves them open: one call ends
    // them all, and the removal's wait finds none.
    std::vector<pid_t> readers;
    for (int i = 0; i < 5; ++i) {
        readers.push_back(Spawn(product + "/MirelReader"));
        ASSERT_GT(readers.back(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(IsAnyProcessRunning(folder));
    win::DWORD found = FindProcessId(folder, L"MirelReader");
    // The id found must be one of the five readers, whichever comes first in the list.
    EXPECT_NE(std::find(readers.begin(), readers.end(), static_cast<pid_t>(found)), readers.end());
    EXPECT_NE(RunningProductPrograms(folder).find(L"MirelReader（进程"), std::wstring::npos);

    // A single call ends all five readers and returns 0.
    EXPECT_EQ(KillProcessByName(folder, L"MirelReader"), 0);
    for (pid_t reader : readers) {
        EXPECT_TRUE(Ended(reader)) << "every reader ends";
    }
    EXPECT_EQ(WaitForProductPrograms(folder), L"");
    EXPECT_FALSE(IsAnyProcessRunning(folder));

    // The namesakes outlived all of it; they are then killed and reaped here.
    EXPECT_TRUE(Running(stranger));
    EXPECT_TRUE(Running(strangerUpdate));
    kill(stranger, SIGKILL);
    kill(strangerUpdate, SIGKILL);
    EXPECT_TRUE(Ended(stranger));
    EXPECT_TRUE(Ended(strangerUpdate));

    // An empty folder matches no process, so the id is 0.
    EXPECT_EQ(FindProcessId("", L"MirelDesk"), 0u) << "without a product folder nothing matches";
}

TEST(ProcessRoutines, TerminateNeverTakesARefusedIdForAnEndedProcess) {
    TestHome home;
    // Id 0 is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(TerminateProcessById(0), win::ERROR_INVALID_PARAMETER);
    // Neither id may be taken for a process that has ended. 0xFFFFFFFF is cast to int for the log,
    // so it appears there as -1.
    for (win::DWORD id : {0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_NE(TerminateProcessById(id), win::ERROR_SUCCESS) << id;
    }
    EXPECT_NE(test::ReadLog().find(L"OpenProcess,ProcID:-1, dwRlt:00000032"), std::wstring::npos)
        << "the refusal is logged";

    pid_t child = Spawn("/bin/sleep");
    ASSERT_GT(child, 0);
    // A live child is ended with success and then reaped by Ended.
    EXPECT_EQ(TerminateProcessById(static_cast<win::DWORD>(child)), win::ERROR_SUCCESS);
    EXPECT_TRUE(Ended(child));
    // Once reaped, the same id again gives success.
    EXPECT_EQ(TerminateProcessById(static_cast<win::DWORD>(child)), win::ERROR_SUCCESS)
        << "a process that has ended counts as ended";
}

}  // namespace
}  // namespace mirel::uninstall

#include "desk/program/start_gate.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win/process.h"

extern char** environ;

namespace {

// OtherInstance returns g_other_instance, and g_asked counts its calls so a test can see whether
// IsStartRefused asked.
bool g_other_instance = false;
int g_asked = 0;

bool OtherInstance() {
    ++g_asked;
    return g_other_instance;
}

// One table row: whether the parent is a shell, the command word, whether another instance runs,
// and the expected refusal.
struct GateCase {
    const char* what;
    bool from_shell;
    const wchar_t* word;
    bool other_instance;
    bool refused;
};

TEST(StartGate, Table) {
    // The table expects a word in other case such as -MROPEN not to count as -mropen.
    const GateCase cases[] = {
        {"icon while running", true, L"", true, true},
        {"icon, first start", true, L"", false, false},
        {"another program while running", false, L"", true, false},
        {"-mropen while running", false, L"-mropen", true, true},
        {"-mropen from the shell while running", true, L"-mropen", true, true},
        {"-mropen, first start", false, L"-mropen", false, false},
        {"updatecomplated, first start", false, L"updatecomplated", false, true},
        {"updatecomplated while running", true, L"updatecomplated", true, true},
        {"other word from the shell while running", true, L"-MROPEN", true, false},
        {"engine sub-process style argument", false, L"--type=renderer", true, false},
    };
    for (const GateCase& c : cases) {
        StartGateInput input;
        input.shell_pids = {100, 200};
        // 200 is in shell_pids and 300 is not, so from_shell picks a shell parent or a non-shell
        // parent.
        input.parent_pid = c.from_shell ? 200 : 300;
        input.command_word = c.word;
        g_other_instance = c.other_instance;
        EXPECT_EQ(IsStartRefused(input, &OtherInstance), c.refused) << c.what;
    }
    // The process list is only walked when the other tests cannot decide.
    g_asked = 0;
    StartGateInput plain;
    plain.parent_pid = 300;
    // A non-shell parent with no command word must not be refused, and g_asked must stay 0.
    EXPECT_FALSE(IsStartRefused(plain, &OtherInstance));
    EXPECT_EQ(g_asked, 0);
}

std::string ShellStandIn() {
    return std::string(std::getenv("MIREL_TEST_SCRATCH")) + "/../shell/xfdesktop";
}

TEST(StartGate, ParentsAndShellsComeFromTheProcessList) {
    // The shell stand-in starts a child that waits: the stand-in is a shell
    // process and the child's parent.
    std::string shell = ShellStandIn();
    const char* argv[] = {shell.c_str(), "/bin/sleep", "30", nullptr};
    pid_t stand_in = 0;
    ASSERT_EQ(
        posix_spawn(&stand_in, shell.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
        0);
    win::DWORD child = 0;
    for (int i = 0; i < 200 && !child; ++i) {
        usleep(10000);
        std::vector<win::ProcessEntry> list;
        win::GetProcessList(&list);
        for (const win::ProcessEntry& p : list) {
            if (p.parentPid == static_cast<win::DWORD>(stand_in) && p.exeName == L"sleep") {
                child = p.pid;
            }
        }
    }
    ASSERT_NE(child, 0u);
    EXPECT_EQ(GetParentProcessId(child), static_cast<win::DWORD>(stand_in));
    EXPECT_EQ(GetParentProcessId(win::GetCurrentProcessId()), static_cast<win::DWORD>(getppid()));
    // A pid expected to match no process must give 0xFFFFFFFF.
    EXPECT_EQ(GetParentProcessId(0x7FFFFFF0), 0xFFFFFFFFu);
    std::vector<win::DWORD> shells;
    EXPECT_TRUE(CollectExplorerPids(shells));
    EXPECT_NE(std::find(shells.begin(), shells.end(), static_cast<win::DWORD>(stand_in)),
              shells.end());
    EXPECT_TRUE(IsShellProcess(static_cast<win::DWORD>(stand_in)));
    EXPECT_FALSE(IsShellProcess(child));
    EXPECT_FALSE(IsShellProcess(0x7FFFFFF0));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(stand_in, &status, 0);
}

TEST(StartGate, NoWindowToHandOverToIsNoError) {
    ActivateRunningMainWindow();
    EXPECT_FALSE(BringRunningMainWindowForward());
}

}  // namespace

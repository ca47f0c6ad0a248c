#pragma once

// The start gate of MirelDesk: whether this start may go on, and the
// hand-over to the running instance when it may not.

#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/process.h"

// The program's executable, as other programs' process lists show it.
inline constexpr wchar_t kProgramFileName[] = L"MirelDesk";
// The main window's class, by which other processes find it.
inline constexpr wchar_t kMainWindowClass[] = L"MRDKUIMainFrame";
// The single-instance mutex of "-mropen" and the cache mutex.
inline constexpr wchar_t kSingleInstanceMutex[] = L"MIRELDESK";
inline constexpr wchar_t kCacheMutex[] = L"MRCATHEDEL";
inline constexpr wchar_t kOpenWord[] = L"-mropen";
inline constexpr wchar_t kUpdateCompletedWord[] = L"updatecomplated";

// The desktop's shell processes: a program started from an icon on the
// desktop, in a file manager or from the applications menu has one of
// them as its parent.
extern const wchar_t* const kShellProcessNames[];
extern const int kShellProcessNameCount;

// The parent of the process, or 0xFFFFFFFF when it cannot be found.
win::DWORD GetParentProcessId(win::DWORD pid);

// Appends the ids of the running shell processes; true also when there is
// none, false (nothing appended) when the process list cannot be read.
bool CollectExplorerPids(std::vector<win::DWORD>& pids);
// Whether the process is one of the shell's. The gate asks it of its parent
// alone: the answer CollectExplorerPids would give for that one process,
// without walking every process of the machine at each start.
bool IsShellProcess(win::DWORD pid);

// The MirelDesk processes of this user that run now (this one among them
// when it is one). Other users' instances are not counted: their windows
// are out of reach, so handing over to them could never work.
std::vector<win::ProcessEntry> RunningInstances();

// True when at least two of RunningInstances() run (this one among them).
bool IsSecondInstanceRunning();

// The gate's decision from what it tests, in the gate's order: refused for
// a shell start without a command word while another instance runs, for
// "-mropen" while another instance runs, and always for "updatecomplated".
// `second_instance` is asked only when needed.
struct StartGateInput {
    win::DWORD parent_pid = 0xFFFFFFFF;
    std::vector<win::DWORD> shell_pids;
    std::wstring command_word;
};
bool IsStartRefused(const StartGateInput& input, bool (*second_instance)());

// Restores the running instance's main window when it is minimised or
// hidden, by sending it an empty WM_COPYDATA; a visible window is left
// alone. Nothing happens without such a window.
void ActivateRunningMainWindow();

// Brings the running instance's main window forward: restored, then the
// foreground window. False when there is none.
bool BringRunningMainWindowForward();

/*
 * Decides whether this start may go on, from its parent process, its command word and how many of
 * the user's instances run, and hands over to the running main window when it may not. Process
 * entries from the platform's process calls feed both the shell-name test and the instance count.
 * IsStartRefused takes the instance test as a function, so the process list is walked only when a
 * rule needs it.
 */
#include "desk/program/start_gate.h"

#include <utility>

#include "platform/win/ui/window.h"

const wchar_t* const kShellProcessNames[] = {
    L"gnome-shell", L"plasmashell", L"xfdesktop", L"xfce4-panel", L"mate-panel", L"budgie-panel",
    L"cinnamon",    L"lxqt-panel",  L"lxpanel",   L"nautilus",    L"nemo",       L"caja",
    L"dolphin",     L"thunar",      L"pcmanfm",   L"pcmanfm-qt",
};
const int kShellProcessNameCount = sizeof(kShellProcessNames) / sizeof(kShellProcessNames[0]);

namespace {

// Matches the whole executable name exactly and with case, against each listed name in turn.
bool IsShellName(const std::wstring& name) {
    for (int i = 0; i < kShellProcessNameCount; ++i) {
        if (name == kShellProcessNames[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

win::DWORD GetParentProcessId(win::DWORD pid) {
    win::ProcessEntry process;
    return win::GetProcessEntry(pid, &process) ? process.parentPid : 0xFFFFFFFF;
}

bool IsShellProcess(win::DWORD pid) {
    win::ProcessEntry process;
    return win::GetProcessEntry(pid, &process) && IsShellName(process.exeName);
}

bool CollectExplorerPids(std::vector<win::DWORD>& pids) {
    std::vector<win::ProcessEntry> processes;
    if (!win::GetProcessList(&processes)) {
        return false;
    }
    for (const win::ProcessEntry& process : processes) {
        if (IsShellName(process.exeName)) {
            pids.push_back(process.pid);
        }
    }
    return true;
}

std::vector<win::ProcessEntry> RunningInstances() {
    std::vector<win::ProcessEntry> processes;
    std::vector<win::ProcessEntry> instances;
    if (!win::GetProcessList(&processes)) {
        return instances;
    }
    // Taken by non-const reference so that matches can be moved out of the list, which is dropped
    // afterwards.
    for (win::ProcessEntry& process : processes) {
        // Another user's executable cannot be read: its path stays empty.
        if (process.exeName == kProgramFileName && !process.exePath.empty()) {
            instances.push_back(std::move(process));
        }
    }
    return instances;
}

bool IsSecondInstanceRunning() {
    // This process counts itself, so two or more means another runs; an unreadable process list
    // gives none and so false.
    return RunningInstances().size() >= 2;
}

bool IsStartRefused(const StartGateInput& input, bool (*second_instance)()) {
    bool from_shell = false;
    // An empty shell_pids leaves from_shell false. Example: shell_pids {412} with parent 412, no
    // command word and another instance running is refused.
    for (win::DWORD pid : input.shell_pids) {
        from_shell = from_shell || pid == input.parent_pid;
    }
    // The && order means second_instance is called only after the shell and empty-word tests pass.
    if (from_shell && input.command_word.empty() && second_instance()) {
        return true;
    }
    if (input.command_word == kOpenWord && second_instance()) {
        return true;
    }
    // Reached for "updatecomplated" whether or not another instance runs, so that word is always
    // refused.
    return input.command_word == kUpdateCompletedWord;
}

void ActivateRunningMainWindow() {
    win::HWND hwnd = win::FindWindowW(kMainWindowClass, nullptr);
    if (!hwnd) {
        return;
    }
    if (win::IsIconic(hwnd) || !win::IsWindowVisible(hwnd)) {
        win::COPYDATASTRUCT data;
        win::SendMessageW(hwnd, win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
    }
}

bool BringRunningMainWindowForward() {
    win::HWND hwnd = win::FindWindowW(kMainWindowClass, nullptr);
    if (!hwnd) {
        return false;
    }
    win::WINDOWPLACEMENT placement;
    win::GetWindowPlacement(hwnd, &placement);
    // Restoring through the placement keeps the window's saved position and size.
    placement.showCmd = win::SW_RESTORE;
    win::SetWindowPlacement(hwnd, &placement);
    if (win::GetForegroundWindow() != hwnd) {
        win::SetForegroundWindow(hwnd);
    }
    return true;
}

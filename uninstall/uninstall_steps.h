#pragma once

// The removal itself, run on one worker thread once the user pressed the
// uninstall button. In this order: the user's own launcher entries, the
// program folder's recorded files, the install's menu entries, MIME type
// and icon (with the desktop's caches brought up to date), the user's
// desktop entries, the uninstall record, the autostart entry, the user's
// data and configuration folders. Two flags tell the wizard how far it got.

#include <atomic>
#include <string>

#include "uninstall/uninstall_record.h"

namespace mirel::uninstall {

// The entries of the product on the desktop, by their shortcut names:
// "MirelDesk", "Ostrel阅读器" and the uninstaller "卸载MirelDesk".
inline constexpr const wchar_t* kDesktopEntries[] = {L"mirel-desk.desktop", L"mirel-reader.desktop",
                                                     L"mirel-uninstall.desktop"};
// The autostart entry MirelDesk writes for "start with the system".
inline constexpr wchar_t kAutostartEntry[] = L"mrdk.desktop";
// The per-user folder the programs keep their data in.
inline constexpr wchar_t kUserFolderName[] = L"Mirel";

// Set once each, in this order, by the worker; read by the wizard's timer.
struct UninstallFlags {
    std::atomic<int> folderRemoved{0};
    std::atomic<int> allDone{0};
};
UninstallFlags& Flags();

// The accepted record the worker follows; set by the start before any
// window shows.
void SetUninstallPlan(UninstallPlan plan);
UninstallPlan GetUninstallPlan();

// The program folder of the accepted record; false when there is none.
bool GetInstallLocation(std::wstring* location);

// The worker: every step below in order, then the flags. 0.
int UninstallThreadProc(void* unused);

void DeleteQueickLaunch();
// The recorded files of the program folder and the folders they leave
// empty; false when a file stays.
bool RemoveProgramFiles(const UninstallPlan& plan);
void DeleteStartMenuFolders();
void DeleteDesktopShortcuts();
// The record itself, then the program folder when nothing else is left in it.
void DeleteUninstallKey();
void DeleteRunValue();
void DeleteUserFolders();

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::wstring GetConfigFolder();

}  // namespace mirel::uninstall

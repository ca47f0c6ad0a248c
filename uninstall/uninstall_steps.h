#pragma once

// The removal itself, run on one worker thread once the user pressed the
// uninstall button. First it makes sure this user may remove every recorded
// file, and removes nothing when not; then it writes into the record that
// the removal has begun and which download folders stay. Then, in order:
// the program folder's recorded files (MirelDesk last of them), the
// install's menu entries, MIME type and icons (with the desktop's caches
// brought up to date), the user's own launcher entries and desktop entries,
// the autostart entry, the user's data and configuration folders (never a
// download folder in them), and last what lets the uninstall run again: the
// record, the uninstaller with its skin, its menu entry. When
// something stays, the removal stops there, so the uninstall can be run
// again from its menu entry, also after a kill at any point before that
// last step. Flags tell the wizard how far it got and whether it failed.

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "uninstall/uninstall_record.h"

namespace mirel::uninstall {

// The entries of the product on the desktop, by their shortcut names:
// "MirelDesk", "Ostrel阅读器" and the uninstaller "卸载MirelDesk".
inline constexpr const char* kDesktopEntries[] = {"mirel-desk.desktop", "mirel-reader.desktop",
                                                  "mirel-uninstall.desktop"};
// The per-user folder the programs keep their data in.
inline constexpr char kUserFolderName[] = "Mirel";
// The download folder earlier versions made in the per-user data folder.
inline constexpr char kOldDownloadFolderName[] = "download";

// Set once each, in this order, by the worker; read by the wizard's timer.
// `failed` is set (with the failure text) before `allDone` when the removal
// stopped.
struct UninstallFlags {
    std::atomic<int> folderRemoved{0};
    std::atomic<int> failed{0};
    std::atomic<int> allDone{0};
};

// One uninstall run: the accepted record it follows, fixed before any
// window shows, and how far its worker got. The second stage makes it and
// hands it to the wizard, which hands the worker thread a share: the worker
// runs detached, so the run lives as long as the last of them.
class UninstallRun {
public:
    explicit UninstallRun(UninstallPlan plan) : m_Plan(std::move(plan)) {}

    const UninstallPlan& Plan() const { return m_Plan; }
    UninstallFlags& Flags() { return m_Flags; }
    const UninstallFlags& Flags() const { return m_Flags; }

    // Why the removal stopped and what stayed, for the finish page; empty
    // unless `failed` is set.
    std::wstring FailureText() const;
    // Ends the run as failed: the text, then every flag.
    void Fail(const std::wstring& text);

private:
    const UninstallPlan m_Plan;
    UninstallFlags m_Flags;
    mutable std::mutex m_FailureLock;  // the worker writes, the wizard reads
    std::wstring m_FailureText;
};

// The worker: every step below in order, then the flags. 0.
int UninstallThreadProc(UninstallRun& run);

// Each step below removes what it names and, when something stays, adds
// it to `stayed` (when given) and answers false.

// The user's own copies of the menu entries.
bool DeleteQueickLaunch(std::vector<std::string>* stayed = nullptr);
// The recorded files of the program folder and the folders they leave
// empty, MirelDesk only once every other file has gone; the uninstaller and
// its skin stay for the last step. A folder that holds what is not the
// product's stays and is no failure.
bool RemoveProgramFiles(const UninstallPlan& plan, std::vector<std::string>* stayed = nullptr);
// The install's entries under share/ (menu entries, MIME type, icons) but
// the uninstaller's own menu entry, then the desktop's caches of that
// folder.
bool DeleteStartMenuFolders(const UninstallPlan& plan, std::vector<std::string>* stayed = nullptr);
// The entries on the user's desktop.
bool DeleteDesktopShortcuts(std::vector<std::string>* stayed = nullptr);
// The last step: the last-step file is written, then the record and the
// uninstaller's skin go, the uninstaller's menu entry becomes the one that
// finishes the step without the uninstaller, and the uninstaller, the
// last-step file, the program folder when nothing else is left in it, the
// menu entry and the folders the install made go. It stops at the first
// removal that fails.
bool DeleteUninstallKey(const UninstallPlan& plan, std::vector<std::string>* stayed = nullptr);
// What a last step cut short by a kill left (see PlanUnfinishedLastStep),
// removed by the first stage itself: nothing of it needs the wizard, the
// user chose to uninstall before. Empty when all went, else the finish
// text.
std::wstring FinishLastStep(const UninstallPlan& plan);
// The autostart entry.
bool DeleteRunValue(std::vector<std::string>* stayed = nullptr);
// The user's "Mirel" data and configuration folders, keeping the download
// folders `keep` (resolved) that lie in them.
bool DeleteUserFolders(const std::vector<std::string>& keep,
                       std::vector<std::string>* stayed = nullptr);

}  // namespace mirel::uninstall

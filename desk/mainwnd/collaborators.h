#pragma once

// The main window's collaborators that live in other parts of the program:
// the account windows, the home lists, the tray icon, the transfer windows,
// the voice recorder, the page-load watchdog and the native pages. Each is
// an interface that its own code implements and start-up installs with
// SetMainFrameParts; a part that is not installed is simply not there, and
// the main window skips what it would have asked of it.
//
// Each call gets what its work needs: the window handle where the part only
// owns windows or posts to the main window, the whole MainFrame where it
// works on the window's skin, its sections and its account state together.

#include <string>

#include "platform/win/ui/types.h"

class MainFrame;

// Sign-in, sign-up and password recovery, and the signed-in session.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    // WM_MRDK_SHOW_ACCOUNT_DIALOG: 1 sign-in, 2 sign-up, 3 password
    // recovery; page 3 opens the sign-in window on its member page.
    virtual void ShowAccountDialog(MainFrame& frame, int which, int page) = 0;
    // The automatic sign-in succeeded: the session cookie, the signed-in
    // mark, member id, user-id text, education level and region.
    virtual void ApplyLoginSession(MainFrame& frame) = 0;
    // Shows the sections of the school level and saves the level; `tell`
    // also tells the service and opens the famous-teacher page.
    virtual void SetEducation(MainFrame& frame, int level, bool tell) = 0;
    // The school-level chooser, owned by the main window, below the point
    // (screen coordinates).
    virtual void ShowEducationChooser(win::HWND owner, win::POINT at) = 0;
};

// The recommended teacher and school lists, the subject buttons and the
// province strip of the home section, and the window's timers.
class HomeLists {
public:
    virtual ~HomeLists() = default;
    virtual void InitSubjectButtons(MainFrame& frame) = 0;
    virtual void InitProvinceStrip(MainFrame& frame) = 0;
    virtual void OnTimer(MainFrame& frame, win::UINT_PTR id) = 0;
    virtual void LoadHomeLists(MainFrame& frame, int province) = 0;
    virtual void RefreshListPage(MainFrame& frame) = 0;
    // Marks the subject button of the name (the home section's subject).
    virtual void SelectSubjectButton(MainFrame& frame, const std::wstring& subject) = 0;
    // Ends the list workers (the tray menu's exit).
    virtual void StopWorkers() = 0;
};

// The notification-area icon.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void Update(win::HWND window) = 0;
    virtual void Remove(win::HWND window) = 0;
};

// Downloads and uploads: their lists and windows.
class TransferWindows {
public:
    virtual ~TransferWindows() = default;
    // Loads config/DownLoad.xml into the download task list.
    virtual void LoadDownloadList(const std::wstring& list_path) = 0;
    // The main window goes: the upload window saves its list and goes too.
    virtual void CloseUploadWindow() = 0;
};

// The microphone and the spoken-answer recorder.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // The microphone set-up and the recorder, which reports to the main
    // window, at window start-up.
    virtual void InitDevices(win::HWND main_window) = 0;
    // A page's record button was pressed: the recording mark is set and,
    // when the recorder is ready, it records the spoken answer into `path`
    // (an ".mp3" path: MP3).
    virtual void StartRecording(const std::wstring& path) = 0;
};

// The watch over section page loads (20 s limit; load_watchdog.h).
class LoadWatchdog {
public:
    virtual ~LoadWatchdog() = default;
    virtual void StartLoadWatch(int id, const std::wstring& url) = 0;
    // Starts the watch thread, which posts its time-outs to the main window.
    virtual void Start(win::HWND main_window) = 0;
    virtual void Stop() = 0;
};

// The native pages of the famous-school and code-search sections.
class NativePages {
public:
    virtual ~NativePages() = default;
    // The "mxhj" tab was clicked (after the click guard accepted it).
    virtual void OnFamousSchoolTab(MainFrame& frame) = 0;
    // The "znjf" tab was clicked: shows the code-search page.
    virtual void ShowCodeSearchPage(MainFrame& frame) = 0;
};

// Borrowed; installed before the main window is created and kept for the
// whole run.
struct MainFrameParts {
    AccountWindows* accounts = nullptr;
    HomeLists* lists = nullptr;
    TrayIcon* tray = nullptr;
    TransferWindows* transfers = nullptr;
    VoiceRecorder* recorder = nullptr;
    LoadWatchdog* watchdog = nullptr;
    NativePages* pages = nullptr;
};

void SetMainFrameParts(const MainFrameParts& parts);
const MainFrameParts& GetMainFrameParts();

// Watches the load of a page in the browser of the kind (id) when the
// watchdog is installed.
void WatchPageLoad(int id, const std::wstring& url);

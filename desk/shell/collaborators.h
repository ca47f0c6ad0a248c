#pragma once

// The main window's parts that live in other parts of the program, one
// pointer per role: start-up builds them and hands them to the main window,
// which calls them on its own events (its start, timers, clicks, the
// pointer, the tray, the close) and installs their routes. A part that is
// not installed is simply not there: the window skips what it would have
// asked of it. Each role is declared in its own header beside this one.
//
// Each call gets what its work needs: the window handle where the part only
// owns windows or posts to the main window, the main window's host
// (main_window_host.h) where it works on the window's skin, and the role a
// part needs beyond it (AccountArea, HomeListArea, NativePageArea) where it
// works on the window's account area, home lists or sections.

class AccountWindows;
class HomeLists;
class LoadWatchdog;
class MessagePopups;
class ModalTurns;
class NativePages;
class SettingsWindow;
class TransferWindows;
class TrayIcon;
class UserPanel;
class VideoPopup;
class VoiceRecorder;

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
    MessagePopups* popups = nullptr;
    SettingsWindow* settings = nullptr;
    VideoPopup* video = nullptr;
    UserPanel* panel = nullptr;
    // The modal windows open now, one registry for the whole program.
    ModalTurns* turns = nullptr;
};

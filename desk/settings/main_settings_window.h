#pragma once

// The one settings window of the run, owned here: start-up builds this
// object, makes the window through it (hidden, owned by the main window) and
// installs it for the main window, which shows and hides the window through
// it. The window deletes itself when it is gone and tells this object first,
// so the pointer here never dangles.

#include <string>

#include "common/settings/user_settings.h"
#include "desk/settings/main_window_link.h"
#include "desk/shell/settings_window_role.h"
#include "platform/win/ui/types.h"

class SettingsOprater;

class MainSettingsWindow : public SettingsWindow {
public:
    // The window reads and saves `settings` (borrowed; it outlives this
    // object and the window).
    // The window's path field follows the run's download folder as it
    // changes (a page's folder chooser, a save).
    explicit MainSettingsWindow(UserSettings& settings);
    ~MainSettingsWindow() override;
    MainSettingsWindow(const MainSettingsWindow&) = delete;
    MainSettingsWindow& operator=(const MainSettingsWindow&) = delete;

    // Makes the window (653 x 455, centred, hidden) unless its object
    // exists; false when the window could not be made. The window reads and
    // writes `main` (may be null: nothing is read or written there), which
    // owns it and so outlives it.
    bool CreateSettingsWindow(win::HWND main_window, SettingsMainWindow* main);
    // What the window reads and writes of the main window, or null.
    SettingsMainWindow* MainWindow() const { return m_MainWindow; }

    void ShowSettings() override;
    void HideSettings() override;

    // The client version the window read (empty without a window).
    std::wstring GetClientVersion() const;
    // The window, null before it is made and once it has gone.
    SettingsOprater* Window() const { return m_SettingsWnd; }
    // Called by the window as it goes.
    void WindowGone(const SettingsOprater* window);

private:
    // The path field shows the folder (nothing while there is no window).
    void ShowDownloadPath(const std::wstring& path);

    UserSettings& m_Settings;
    SettingsOprater* m_SettingsWnd = nullptr;
    SettingsMainWindow* m_MainWindow = nullptr;
    UserSettings::Subscription m_FolderWatch;
};

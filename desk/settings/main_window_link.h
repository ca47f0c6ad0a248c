#pragma once

// What the settings window reads and writes of the main window: the folder
// of its next page download (the download folder itself is the run's
// UserSettings'; the client version the window reads itself). The settings
// window is given it by its maker (MainSettingsWindow); without one it
// reads an empty folder and writes nothing there.

#include <string>

#include "desk/shell/main_window_host.h"

class SettingsMainWindow {
public:
    virtual ~SettingsMainWindow() = default;
    // The folder of the next page-started download, which the path field
    // sets too and "OpenFolder" opens.
    virtual std::wstring GetPageDownloadFolder() const = 0;
    virtual void SetPageDownloadFolder(const std::wstring& folder) = 0;
};

// The main window's: the next page download of its browser client (none
// before the main browser is made, nothing once the window has gone).
class MainWindowPageFolder final : public SettingsMainWindow {
public:
    explicit MainWindowPageFolder(MainWindowHost& window) : m_Window(window) {}

    std::wstring GetPageDownloadFolder() const override;
    void SetPageDownloadFolder(const std::wstring& folder) override;

private:
    MainWindowRef m_Window;
};

#pragma once

// What the settings window reads and writes of the main window: the folder
// of its next page download (the download folder itself is the run's
// UserSettings'; the client version the window reads itself) and its close
// choice. The settings window is given it by its maker (MainSettingsWindow);
// without one it reads an empty folder and writes nothing there.

#include <functional>
#include <string>
#include <utility>

#include "desk/shell/main_window_host.h"

class SettingsMainWindow {
public:
    virtual ~SettingsMainWindow() = default;
    // The folder of the next page-started download, which the path field
    // sets too and "OpenFolder" opens.
    virtual std::wstring GetPageDownloadFolder() const = 0;
    virtual void SetPageDownloadFolder(const std::wstring& folder) = 0;
    // 0 hides the main window to the tray when it is closed, 1 exits.
    virtual void SetCloseChoice(unsigned char choice) = 0;
};

// The main window's: the next page download of its browser client (none
// before the main browser is made) and the close choice it keeps; nothing
// once the window has gone.
class MainWindowSettingsLink final : public SettingsMainWindow {
public:
    // `set_close_choice` sets the window's close choice; it is called only
    // while the window's object is there.
    MainWindowSettingsLink(MainWindowHost& window,
                           std::function<void(unsigned char)> set_close_choice)
        : m_Window(window), m_SetCloseChoice(std::move(set_close_choice)) {}

    std::wstring GetPageDownloadFolder() const override;
    void SetPageDownloadFolder(const std::wstring& folder) override;
    void SetCloseChoice(unsigned char choice) override;

private:
    MainWindowRef m_Window;
    std::function<void(unsigned char)> m_SetCloseChoice;
};

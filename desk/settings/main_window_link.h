#pragma once

// What the settings window reads and writes of the main window: its
// download folder, its close choice and its client version text. The
// settings window is given it by its maker (MainSettingsWindow); without
// one it reads an empty folder and writes nothing there.

#include <string>

class SettingsMainWindow {
public:
    virtual ~SettingsMainWindow() = default;
    // The folder downloads go to now.
    virtual std::wstring GetSettingsDownloadFolder() const = 0;
    virtual void SetSettingsDownloadFolder(const std::wstring& folder) = 0;
    // The folder of the next page-started download, which the path field
    // sets too and "OpenFolder" opens.
    virtual std::wstring GetPageDownloadFolder() const = 0;
    virtual void SetPageDownloadFolder(const std::wstring& folder) = 0;
    // 0 hides the main window to the tray when it is closed, 1 exits.
    virtual void SetCloseChoice(unsigned char choice) = 0;
    virtual void SetClientVersion(const std::wstring& version) = 0;
};

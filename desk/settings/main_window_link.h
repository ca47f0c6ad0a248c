#pragma once

// What the settings window reads and writes of the main window: the folder
// of its next page download and its client version text
// (the download folder itself is the run's UserSettings'). The settings
// window is given it by its maker (MainSettingsWindow); without one it
// reads an empty folder and writes nothing there.

#include <string>

class SettingsMainWindow {
public:
    virtual ~SettingsMainWindow() = default;
    // The folder of the next page-started download, which the path field
    // sets too and "OpenFolder" opens.
    virtual std::wstring GetPageDownloadFolder() const = 0;
    virtual void SetPageDownloadFolder(const std::wstring& folder) = 0;
    virtual void SetClientVersion(const std::wstring& version) = 0;
};

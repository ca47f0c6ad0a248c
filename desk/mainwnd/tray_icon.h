#pragma once

// MirelDesk's notification-area icon: the program's picture with the tip
// "MirelDesk", reporting the pointer's buttons to the main window as
// WM_MRDK_TRAY_NOTIFY (lParam the mouse message). Start-up installs it as
// the main window's TrayIcon.

#include <functional>
#include <string>

#include "desk/shell/tray_icon_role.h"

// The icon's number among the main window's icons.
inline constexpr unsigned kMainTrayIconId = 121;

class MainTrayIcon : public TrayIcon {
public:
    // `show_downloads` opens the download manager (the tray menu's
    // "download"), owned by the window it is given; may be null.
    explicit MainTrayIcon(std::function<void(win::HWND)> show_downloads = {});

    // Changes the icon; when the window has none yet (the first call, or
    // the desktop lost it) it is added.
    void Update(win::HWND window) override;
    void Remove(win::HWND window) override;
    void ShowDownloadManager(win::HWND main_window) override;

    // The icon's picture: the program's icon in the skin folder.
    static std::wstring PicturePath();

private:
    std::function<void(win::HWND)> show_downloads_;
};

#pragma once

// The notification-area icon as the main window calls it.
// desk/mainwnd/tray_icon.h implements it (MainTrayIcon).

#include "platform/win/ui/types.h"

// The notification-area icon and what its menu opens of the parts built
// elsewhere.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Changes the window's icon, or adds it when the desktop has none.
    virtual void Update(win::HWND window) = 0;
    virtual void Remove(win::HWND window) = 0;
    // The menu's "download": the download manager, owned by the main
    // window, made on first use and shown unless it shows already.
    virtual void ShowDownloadManager(win::HWND main_window) { (void)main_window; }
};

/*
 * Keeps the main window's notification-area icon. Update first asks the shell to change an
 * existing icon; only when that fails does it set the window's big and small icons from the skin
 * and add the icon. Remove deletes it by window and the fixed id. ShowDownloadManager forwards to
 * the callback given at construction.
 */
#include "desk/mainwnd/tray_icon.h"

#include <cwchar>
#include <utility>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/program_icon.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/tray/tray.h"

MainTrayIcon::MainTrayIcon(std::function<void(win::HWND)> show_downloads)
    : show_downloads_(std::move(show_downloads)) {}

std::wstring MainTrayIcon::PicturePath() {
    // The picture name is appended directly to the skin resource path, with no separator inserted
    // here.
    return std::wstring(DuiLib::CPaintManagerUI::GetResourcePath().GetData()) + kProgramIconPicture;
}

void MainTrayIcon::Update(win::HWND window) {
    win::NOTIFYICONDATAW data;
    data.hWnd = window;
    data.uID = kMainTrayIconId;
    data.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
    data.uCallbackMessage = WM_MRDK_TRAY_NOTIFY;
    data.icon = PicturePath();
    std::wcsncpy(data.szTip, L"MirelDesk", sizeof(data.szTip) / sizeof(data.szTip[0]) - 1);
    if (!win::Shell_NotifyIconW(win::NIM_MODIFY, &data)) {
        // The desktop has no icon of ours (the first call, or it lost it):
        // the window keeps the program's icons meanwhile.
        win::SendMessageW(window, win::WM_SETICON, win::ICON_BIG,
                          reinterpret_cast<win::LPARAM>(DuiLib::LoadResourceIcon(kProgramIconBig)));
        win::SendMessageW(
            window, win::WM_SETICON, win::ICON_SMALL,
            reinterpret_cast<win::LPARAM>(DuiLib::LoadResourceIcon(kProgramIconSmall)));
        // Adds with the same data, so the added icon has the same id, callback message and tip.
        win::Shell_NotifyIconW(win::NIM_ADD, &data);
    }
}

void MainTrayIcon::Remove(win::HWND window) {
    win::NOTIFYICONDATAW data;
    data.hWnd = window;
    data.uID = kMainTrayIconId;
    win::Shell_NotifyIconW(win::NIM_DELETE, &data);
}

void MainTrayIcon::ShowDownloadManager(win::HWND main_window) {
    // An empty callback makes the tray menu's "download" do nothing.
    if (show_downloads_) {
        show_downloads_(main_window);
    }
}

#include "desk/program/secondary_windows.h"

#include <utility>

#include "desk/notices/about_dialog.h"
#include "desk/notices/local_notices.h"
#include "desk/settings/settings_wnd.h"

SettingsOprater* g_SettingsWnd = nullptr;
AboutDialog* g_AboutDialog = nullptr;
CShowAllMessage* g_MessageCentre = nullptr;
CPopUpServerMessage* g_PopUpMessage = nullptr;

namespace {
std::function<void(const std::wstring&)> g_DownloadPathSink;
}  // namespace

void ShowSettingsDownloadPath(const std::wstring& path) {
    if (g_DownloadPathSink) {
        g_DownloadPathSink(path);
    }
}

void SetSettingsDownloadPathSink(std::function<void(const std::wstring&)> sink) {
    g_DownloadPathSink = std::move(sink);
}

void CreateSecondaryWindows(win::HWND main_window, const Session& session) {
    // The settings window ("设置中心", 653 x 455, centred, hidden until the
    // tray menu shows it), the About window ("AboutUs", centred and hidden),
    // the message centre ("消息", hidden) and the pop-up message window.
    g_SettingsWnd = new SettingsOprater();
    g_SettingsWnd->CreateSettingsWindow(main_window);
    CreateAboutDialog(main_window);
    CreateMessageWindows(main_window, session);
}

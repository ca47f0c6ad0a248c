/*
 * Reaches the main window's browser client through a MainWindowRef whose Get() is null once the
 * window has gone, so each call then reads an empty folder or writes nothing instead of touching a
 * missing window or client.
 */
#include "desk/settings/main_window_link.h"

#include "desk/browser/web_client.h"

namespace {

WebClient* ClientOf(const MainWindowRef& window) {
    MainWindowHost* host = window.Get();
    return host ? host->GetWebClient() : nullptr;
}

}  // namespace

std::wstring MainWindowSettingsLink::GetPageDownloadFolder() const {
    const WebClient* client = ClientOf(m_Window);
    return client ? client->PageDownload().m_DownloadFolder : std::wstring();
}

void MainWindowSettingsLink::SetPageDownloadFolder(const std::wstring& folder) {
    if (WebClient* client = ClientOf(m_Window)) {
        client->PageDownload().m_DownloadFolder = folder;
    }
}

void MainWindowSettingsLink::SetCloseChoice(unsigned char choice) {
    // Nothing is set once the window has gone or when no setter was given.
    if (m_Window.Get() && m_SetCloseChoice) {
        m_SetCloseChoice(choice);
    }
}

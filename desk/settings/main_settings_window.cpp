#include "desk/settings/main_settings_window.h"

#include "desk/settings/settings_wnd.h"
#include "platform/win/ui/window.h"

MainSettingsWindow::MainSettingsWindow(UserSettings& settings) : m_Settings(settings) {
    m_FolderWatch = settings.Listen([this] { ShowDownloadPath(m_Settings.GetDownloadFolder()); });
}

MainSettingsWindow::~MainSettingsWindow() {
    // A window that outlives this object tells nobody when it goes.
    if (m_SettingsWnd) {
        m_SettingsWnd->SetOwner(nullptr);
    }
}

bool MainSettingsWindow::CreateSettingsWindow(win::HWND main_window, SettingsMainWindow* main) {
    if (m_SettingsWnd) {
        return true;
    }
    m_MainWindow = main;
    // Kept before its window is made: a window that fails and goes at once
    // clears the member again as it goes.
    m_SettingsWnd = new SettingsOprater(m_Settings, this);
    return m_SettingsWnd->CreateSettingsWindow(main_window) != nullptr;
}

void MainSettingsWindow::ShowSettings() {
    if (m_SettingsWnd) {
        m_SettingsWnd->ShowCentered();
    }
}

void MainSettingsWindow::HideSettings() {
    if (m_SettingsWnd && win::IsWindowVisible(m_SettingsWnd->GetHWND())) {
        win::ShowWindow(m_SettingsWnd->GetHWND(), win::SW_HIDE);
    }
}

void MainSettingsWindow::ShowDownloadPath(const std::wstring& path) {
    if (m_SettingsWnd) {
        m_SettingsWnd->ShowDownloadPath(path);
    }
}

std::wstring MainSettingsWindow::GetClientVersion() const {
    return m_SettingsWnd ? m_SettingsWnd->GetClientVersion() : std::wstring();
}

void MainSettingsWindow::WindowGone(const SettingsOprater* window) {
    if (m_SettingsWnd == window) {
        m_SettingsWnd = nullptr;
    }
}

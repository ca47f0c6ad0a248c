/*
 * Runs the About window: the version label is filled at init, its buttons and the desktop's close
 * hide it, and a WM_CLOSE is swallowed and the window centred until the exit mark or
 * CloseForExit's closing mark lets the close through.
 */
#include "desk/notices/about_dialog.h"

#include <utility>

#include "desk/ui/find_controls.h"
#include "desk/ui/small_window_syscommand.h"

using namespace DuiLib;

AboutDialog::AboutDialog(std::wstring client_version, MainFrameMarksRef marks)
    : m_ClientVersion(std::move(client_version)), m_Marks(marks) {}

LPCTSTR AboutDialog::GetWindowClassName() const {
    return L"aboutWnd";
}

CDuiString AboutDialog::GetSkinFile() {
    return L"about.xml";
}

void AboutDialog::InitWindow() {
    FindControls(m_PaintManager, {{L"closebtn", &m_pCloseBtn}, {L"version", &m_pVersion}});
    if (m_pVersion) {
        // The empty check keeps substr(1) from throwing on an empty version; "v2.3.1", for
        // example, is shown as "MirelDesk软件V2.3.1".
        const std::wstring version = m_ClientVersion.empty() ? L"" : m_ClientVersion.substr(1);
        m_pVersion->SetText((L"MirelDesk软件V" + version).c_str());
    }
}

void AboutDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"closebtn" || name == L"onbtn") {
            ShowWindow(false, true);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT AboutDialog::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;  // no hover tips
    return 0;
}

LRESULT AboutDialog::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = TRUE;
    // The low four bits of wParam belong to the system, so they are masked before the comparison;
    // any other command goes to the shared small-window handling.
    if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        // The desktop's close hides the window as its own button does.
        ShowWindow(false, true);
        return 0;
    }
    return HandleSmallWindowSysCommand(m_hWnd, m_PaintManager, wParam, lParam);
}

LRESULT AboutDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == win::WM_CLOSE && !m_Marks.IsExiting() && !m_bClosing) {
        CenterWindow();
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void AboutDialog::CloseForExit(UINT code) {
    // The mark has to be set before Close, or HandleMessage would swallow the resulting WM_CLOSE
    // and only centre the window.
    m_bClosing = true;
    Close(code);
}

// The main window's start-up, run once inside the window's creation before
// it is first shown.

#include "common/logger/logger.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/sysutil/start_trace.h"
#include "common/sysutil/sysutil.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/collaborators.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/load_watchdog_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/voice_recorder_role.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/spawn.h"

namespace {

constexpr wchar_t kNetworkWarning[] =
    L"网络连接异常,可能导致您无法正常使用\"MirelDesk\",请检查网络设置！";

// Ends the updater of this installation and starts it again from the
// program folder; nothing of the same name elsewhere is touched.
void RestartUpdater() {
    KillUpdateProcesses();
    const std::wstring updater = win::GetModuleFolder() + L"/" + kUpdateProgramName;
    if (win::PathFileExists(updater)) {
        win::StartProgram(updater, {});
    }
}

}  // namespace

void MainFrame::InitWindow() {
    // The window's skin has been built by now.
    mirel::MarkStartStep("Create: skin built");
    const MainFrameParts& parts = m_Parts;
    // The timers serve the home lists and the tray icon, which come with
    // the lists. The lists' scroll timer runs only while a list can move on
    // screen: they arm it themselves.
    if (parts.lists) {
        parts.lists->InitAutoScroll(*this);
        win::SetTimer(m_hWnd, 1002, 5000, nullptr);
    }
    if (parts.accounts) {
        parts.accounts->SetEducation(*this, m_Account.User().currentEdu, false);
    }
    mirel::MarkStartStep("InitWindow: timers, SetEducation");
    // Before the window shows: a close to the tray in its first moments
    // leaves the icon that brings it back.
    UpdateTrayIcon();
    mirel::MarkStartStep("InitWindow: UpdateTrayIcon");
    CacheControls();
    mirel::MarkStartStep("InitWindow: CacheControls");
    GetOsMajorVersion(m_OsMajorVersion);
    ProbeService();
    mirel::MarkStartStep("InitWindow: ProbeService");
    m_Sections.CreateMainBrowser(m_Routes.PageRowTable());
    mirel::MarkStartStep("InitWindow: CreateMainBrowser");
    if (!m_StartedAfterUpdate) {
        RestartUpdater();
    }
    mirel::MarkStartStep("InitWindow: RestartUpdater");
    if (parts.recorder) {
        parts.recorder->InitDevices(m_hWnd);
    }
    mirel::MarkStartStep("InitWindow: InitDevices");
    if (parts.lists) {
        parts.lists->InitSubjectButtons(*this);
        parts.lists->InitProvinceStrip(*this);
    }
    mirel::MarkStartStep("InitWindow: home lists");
    if (parts.watchdog) {
        parts.watchdog->Start(m_hWnd);
    }
    mirel::MarkStartStep("InitWindow: watchdog");
    m_Logger = GetLogger(L"MirelDesk");
    // No initialised flag (m_Initialised) for the list workers to wait on:
    // the lists load only once the main page has loaded, after this start.
}

void MainFrame::CacheControls() {
    m_Controls.Find(m_PaintManager);
    // The famous-teacher native page joins the native pages' container,
    // hidden until its section shows it.
    if (m_Controls.m_ExceptTop) {
        DuiLib::CDialogBuilder builder;
        m_Controls.m_MsctPage = builder.Create(L"MSCTPage.xml", nullptr, this, &m_PaintManager);
        if (m_Controls.m_MsctPage) {
            m_Controls.m_ExceptTop->Add(m_Controls.m_MsctPage);
            m_Controls.m_MsctPage->SetVisible(false);
        }
    }
}

void MainFrame::ProbeService() {
    m_NetworkOk = mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str()) ? 1 : 0;
    if (m_NetworkOk) {
        return;
    }
    if (CLogger* logger = GetLogger(L"MirelDesk")) {
        LogWarn(logger, L"service %s unreachable at start", mirel::ServiceRoot().c_str());
    }
    // The user is told before the window opens; start-up goes on after.
    GmPromptsWnd prompt(nullptr);
    prompt.CreatePrompt();
    prompt.SetPromptText(WideToAnsiString(kNetworkWarning).c_str());
    prompt.SetPromptIcon(L"file='upload/warring.png'");
    prompt.ShowModal();
}

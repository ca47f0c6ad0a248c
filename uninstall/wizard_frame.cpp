#include "uninstall/wizard_frame.h"

#include <system_error>
#include <thread>

#include "common/net/service_root.h"
#include "platform/win/files.h"
#include "platform/win/spawn.h"
#include "platform/win/ui/dialogs.h"
#include "uninstall/message_box_frame.h"
#include "uninstall/process_routines.h"
#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_steps.h"

namespace mirel::uninstall {

namespace {

constexpr int kProgressStep = 120;

// The bar's next value: it runs on by steps, waits below the program
// folder's mark until the folder is gone and below the last mark until
// everything is done, and is full only then.
int NextProgress(int value, bool folderRemoved, bool allDone) {
    value += kProgressStep;
    if (value > 30000) {
        value = kProgressFull;
    }
    if (!folderRemoved && value >= kProgressFolderWait) {
        value = kProgressFolderWait;
    }
    if (folderRemoved && value < kProgressFolderWait) {
        value = kProgressFolderWait;
    }
    if (allDone) {
        return kProgressFull;
    }
    return value > kProgressLastWait ? kProgressLastWait : value;
}

}  // namespace

void KillProductPrograms(const std::string& productFolder) {
    for (const wchar_t* name : kProductPrograms) {
        KillProcessByName(productFolder, name);
    }
}

MainFrame::MainFrame(std::shared_ptr<UninstallRun> run) : m_Run(std::move(run)) {}

DuiLib::LPCTSTR MainFrame::GetWindowClassName() const {
    return L"MRDKUnInstallWnd";
}

DuiLib::CDuiString MainFrame::GetSkinFolder() {
    return L"skin\\";
}

DuiLib::CDuiString MainFrame::GetSkinFile() {
    return L"UninstallPackages.xml";
}

void MainFrame::InitWindow() {
    m_pProgress =
        dynamic_cast<DuiLib::CProgressUI*>(m_PaintManager.FindControl(L"Wizard_UninstallProgress"));
}

bool MainFrame::HasPages() {
    for (const wchar_t* name : {L"WizardTab", L"UninstallBtn4UninstallPage",
                                L"FinishedBtn4UninstallPage", L"Wizard_UninstallProgress"}) {
        if (!m_PaintManager.FindControl(name)) {
            return false;
        }
    }
    return true;
}

bool MainFrame::HasNothingToDo() {
    return !HasPages() || m_Run->Flags().allDone != 0;
}

bool MainFrame::IsControlVisible(const wchar_t* name) {
    DuiLib::CControlUI* control = m_PaintManager.FindControl(name);
    return control && control->IsVisible();
}

void MainFrame::SelectNextPage() {
    auto* tab = dynamic_cast<DuiLib::CTabLayoutUI*>(m_PaintManager.FindControl(L"WizardTab"));
    if (tab) {
        tab->SelectItem(tab->GetCurSel() + 1);
    }
}

DuiLib::LRESULT MainFrame::HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                         DuiLib::LPARAM lParam) {
    switch (uMsg) {
        case win::WM_CLOSE:
            if (!m_nAllowClose && !HasNothingToDo()) {
                return 0;
            }
            break;
        case win::WM_KEYDOWN:
            if (wParam != win::VK_RETURN) {
                break;
            }
            if (IsControlVisible(L"UninstallBtn4UninstallPage")) {
                StartUninstall();
            } else if (IsControlVisible(L"FinishedBtn4UninstallPage")) {
                Finish();
            }
            return 0;
        case win::WM_NCLBUTTONDBLCLK:
            return 0;
        case win::WM_SYSKEYDOWN:
            if (wParam == win::VK_F4) {
                return 0;
            }
            break;
        case win::WM_TIMER:
            OnProgressTimer(wParam);
            break;
        default:
            break;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

DuiLib::LRESULT MainFrame::HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                               DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    if (uMsg == WM_MRDK_UNINSTALL_FINISH) {
        DeleteStartMenuFolders(m_Run->Plan());
        DeleteDesktopShortcuts();
        DeleteUninstallKey(m_Run->Plan());
        DeleteRunValue();
        m_Run->Flags().allDone = 1;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void MainFrame::OnClick(DuiLib::TNotifyUI& msg) {
    WindowImplBase::OnClick(msg);
    DuiLib::CDuiString name = msg.pSender ? msg.pSender->GetName() : DuiLib::CDuiString();
    if (name == L"Wizard_MinBtn") {
        SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    } else if (name == L"Wizard_CloseBtn") {
        if (AskQuestion(m_hWnd, kLeaveWizardQuestion) == Answer::kYes) {
            m_nAllowClose = 1;
            Close(1);
        }
    } else if (name == L"CancelBtn4UninstallPage") {
        m_nAllowClose = 1;
        Close(1);
    } else if (name == L"UninstallBtn4UninstallPage") {
        StartUninstall();
    } else if (name == L"FinishedBtn4UninstallPage") {
        Finish();
    }
}

void MainFrame::StartUninstall() {
    const std::string& folder = m_Run->Plan().location;
    if (IsAnyProcessRunning(folder)) {
        if (AskQuestion(m_hWnd, kRunningProgramsQuestion) != Answer::kYes) {
            return;
        }
        KillProductPrograms(folder);
    }
    if (DuiLib::CControlUI* close = m_PaintManager.FindControl(L"Wizard_CloseBtn")) {
        close->SetVisible(false);
    }
    if (!m_PaintManager.FindControl(L"WizardTab")) {
        return;
    }
    SelectNextPage();
    bool started = true;
    try {
        std::thread([run = m_Run] { UninstallThreadProc(*run); }).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    if (!started) {
        win::MessageBoxW(nullptr, L"卸载失败，内存空间不足，请退出卸载程序重新再试", L"提示",
                         win::MB_OK);
        m_nAllowClose = 1;
        Close(1);
        return;
    }
    win::SetTimer(m_hWnd, kProgressTimerId, 10, nullptr);
    if (DuiLib::CControlUI* page = m_PaintManager.FindControl(L"VerticalLayoutUIUNInstall")) {
        page->SetBkImage(L"卸载背景2.png");
    }
}

void MainFrame::OnProgressTimer(DuiLib::UINT_PTR id) {
    if (id != kProgressTimerId || !m_pProgress) {
        return;
    }
    if (m_pProgress->GetValue() >= kProgressFull) {
        if (m_PaintManager.FindControl(L"WizardTab")) {
            if (m_Run->Flags().failed) {
                ShowFailure();
            }
            SelectNextPage();
            m_pProgress->SetValue(kProgressFull);
            win::KillTimer(m_hWnd, kProgressTimerId);
        }
        return;
    }
    const UninstallFlags& flags = m_Run->Flags();
    m_pProgress->SetValue(
        NextProgress(m_pProgress->GetValue(), flags.folderRemoved != 0, flags.allDone != 0));
}

void MainFrame::ShowFailure() {
    if (DuiLib::CControlUI* title = m_PaintManager.FindControl(L"FinishTitle")) {
        title->SetText(kFailedTitle);
    }
    if (DuiLib::CControlUI* text = m_PaintManager.FindControl(L"FinishText")) {
        text->SetText(m_Run->FailureText().c_str());
    }
}

void MainFrame::Finish() {
    KillProductPrograms(m_Run->Plan().location);
    // The setting comes from outside: only a web address of a host reaches
    // the opener, never an option or a file.
    const std::string root = ServiceRoot();
    const std::string problem = ServiceRootProblem(root);
    const std::wstring site = win::FromSystemPath(root) + L"/";
    if (!problem.empty()) {
        WriteLog(L"[Failed] the service_root setting \"%ls\" %ls; the web site is not opened",
                 win::FromSystemPath(root).c_str(), win::FromSystemPath(problem).c_str());
    } else if (!win::OpenWithDesktop(site)) {
        WriteLog(L"[Failed] no web browser could be started for %ls", site.c_str());
    }
    m_nAllowClose = 1;
    Close(1);
}

}  // namespace mirel::uninstall

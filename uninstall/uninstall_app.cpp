#include "uninstall/uninstall_app.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desk/app/windows/skin_failure_log.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/mutex.h"
#include "platform/win/spawn.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "uninstall/file_routines.h"
#include "uninstall/message_box_frame.h"
#include "uninstall/path_checks.h"
#include "uninstall/process_routines.h"
#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_steps.h"
#include "uninstall/wizard_frame.h"

namespace mirel::uninstall {

namespace {

// Overlapped window without system menu, visible.
constexpr DuiLib::DWORD kWizardStyle = 0x10C70000u;

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The windows need a display; the tests' off-screen mode answers every
// message box at once and is asked for explicitly.
bool StartUi() {
    const char* headless = std::getenv("MIREL_UI_HEADLESS");
    bool wantHeadless = headless && std::strcmp(headless, "1") == 0;
    return win::InitUi(win::UiMode::Auto) && (!win::IsHeadless() || wantHeadless);
}

void ShowMessage(const std::wstring& text) {
    win::MessageBoxW(nullptr, text.c_str(), L"提示", win::MB_OK);
}

// Deletes the work folder (and with it the running copy) at the end of the
// second stage.
void RemoveWorkFolder() {
    const std::wstring work = WorkFolderOfProgram();
    if (!work.empty()) {
        DeleteDirectory(work);
    }
    SelfDelete();
}

}  // namespace

bool CreateWorkDirectory(std::wstring* folder) {
    std::wstring temp;
    if (!GetTempDirectory(&temp)) {
        return false;
    }
    std::string pattern = win::ToSystemPath(temp + kWorkFolderName) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        return false;
    }
    *folder = win::FromSystemPath(pattern);
    return true;
}

std::wstring WorkFolderOfProgram() {
    const std::string program = win::ToSystemPath(win::GetModuleFileName());
    const std::string work = FolderOf(program);
    std::wstring temp;
    if (work.empty() || NameOf(program).rfind(win::ToSystemPath(kProgramCopyName), 0) != 0 ||
        !GetTempDirectory(&temp)) {
        return L"";
    }
    const std::string prefix = win::ToSystemPath(kWorkFolderName) + "-";
    if (NameOf(work).rfind(prefix, 0) != 0 ||
        ResolvePath(FolderOf(work)) != ResolvePath(win::ToSystemPath(temp))) {
        return L"";
    }
    struct stat info;
    if (lstat(work.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        return L"";
    }
    return win::FromSystemPath(work);
}

bool SelfDelete() {
    if (WorkFolderOfProgram().empty()) {
        return false;
    }
    const std::string program = win::ToSystemPath(win::GetModuleFileName());
    return unlink(program.c_str()) == 0 || errno == ENOENT;
}

int RunFirstStage(const std::wstring& program) {
    const std::wstring folder = program.substr(0, program.rfind(L'/'));
    std::wstring work;
    bool started = false;
    if (CreateWorkDirectory(&work)) {
        const std::wstring skin = work + L"/" + kSkinCopyName;
        CopyDirectory(folder + L"/" + kSkinFolder, skin);
        const std::wstring copy = work + L"/" + kProgramCopyName;
        started = win::CopyFile(program, copy, false) && win::StartProgram(copy, {skin, folder});
    }
    if (!started) {
        WriteLog(L"[Failed] the copy of the uninstaller could not be started");
        StartUi();
        ShowMessage(kStartFailedText);
        if (!work.empty()) {
            DeleteDirectory(work);
        }
    }
    return 0;
}

int RunSecondStage(const std::wstring& skinFolder, const std::wstring& installFolder) {
    if (!StartUi()) {
        std::fprintf(stderr, "MirelUni: the uninstaller needs a display\n");
        RemoveWorkFolder();
        return 1;
    }
    DuiLib::CPaintManagerUI::SetResourcePath((skinFolder + L"/").c_str());
    InstallSkinFailureLog();

    UninstallPlan plan;
    std::wstring shown;
    RecordCheck check = PrepareUninstall(installFolder, &plan, &shown);
    if (check != RecordCheck::kAccepted) {
        const std::wstring reason = RefusalText(check, shown);
        WriteLog(L"[Failed] %ls", reason.c_str());
        ShowMessage(reason);
        RemoveWorkFolder();
        return 2;
    }
    SetProductFolder(plan.location);
    SetUninstallPlan(std::move(plan));

    if (IsAnyProcessRunning()) {
        if (!AskQuestion(nullptr, kRunningProgramsQuestion)) {
            RemoveWorkFolder();
            return 1;
        }
        KillProductPrograms();
    }
    {
        MainFrame wizard;
        if (wizard.Create(nullptr, L"卸载MirelDesk", kWizardStyle,
                          win::WS_EX_WINDOWEDGE | win::WS_EX_TOPMOST)) {
            wizard.CenterWindow();
            wizard.ShowModal();
        }
        if (win::IsWindow(wizard.GetHWND())) {
            win::DestroyWindow(wizard.GetHWND());
        }
    }
    RemoveWorkFolder();
    return 0;
}

int wWinMain(int argc, char** argv) {
    win::MutexHandle mutex = win::CreateMutexW(kFirstStageMutex, true);
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS && argc < 2) {
        return -1;
    }
    WriteLog(L"argc:%d", argc);
    if (argc < 2) {
        return RunFirstStage(win::GetModuleFileName());
    }
    const std::wstring skin = win::FromSystemPath(argv[1]);
    const std::wstring installFolder = argc > 2 ? win::FromSystemPath(argv[2]) : std::wstring();
    return RunSecondStage(skin, installFolder);
}

}  // namespace mirel::uninstall

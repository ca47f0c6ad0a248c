#include "uninstall/uninstall_app.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/skin_log/skin_failure_log.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/mutex.h"
#include "platform/win/process.h"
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
    const std::string work = WorkFolderOfProgram();
    if (!work.empty()) {
        DeleteDirectory(work);
    }
    SelfDelete();
}

// A copy killed before its end would leave its work folder for good: once
// the product has gone, no first stage runs again to sweep it. So the copy
// first forks a watcher, before it holds any lock or thread, that waits for
// the copy to end, however it ends (the pipe's write end closes with it),
// and then deletes the folder. The watcher runs from the folder too, so no
// first stage's sweep takes the folder while it waits.
void WatchWorkFolder() {
    const std::string work = WorkFolderOfProgram();
    int ends[2];
    if (work.empty() || pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(ends[1]);
        char byte;
        while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        struct stat info;
        if (lstat(work.c_str(), &info) == 0) {
            WriteLog(L"the work folder of a copy that ended is removed: %ls",
                     win::FromSystemPath(work).c_str());
            DeleteDirectory(work);
        }
        _exit(0);
    }
    close(ends[0]);
    if (watcher < 0) {
        close(ends[1]);
    }
    // Otherwise the write end stays open for the copy's whole run; no
    // program it starts inherits it.
}

// A work folder's name: the fixed part, "-" and mkdtemp's six characters.
bool IsWorkFolderName(const std::string& name) {
    const std::string prefix = std::string(kWorkFolderName) + "-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Whether a running program's file lies in the folder: a copy runs from it.
bool IsInUse(const std::string& folder, const std::vector<win::ProcessEntry>& processes) {
    return std::any_of(processes.begin(), processes.end(), [&](const win::ProcessEntry& process) {
        return process.exeSystemPath.compare(0, folder.size() + 1, folder + "/") == 0;
    });
}

// Removes the work folders that copies killed before their end left in the
// temporary folder: only this user's own folders of that name that no
// running copy uses, never a link. The first stage's lock keeps every other
// first stage from making one meanwhile.
void RemoveStaleWorkFolders() {
    std::string temp;
    std::vector<win::ProcessEntry> processes;
    if (!GetTempDirectory(&temp) || !win::GetProcessList(&processes)) {
        return;
    }
    std::vector<std::string> names;
    if (!ListNames(temp, &names)) {
        return;  // nothing of an earlier run can be found, nothing to sweep
    }
    std::vector<std::string> stale;
    for (const std::string& name : names) {
        const std::string path = temp + name;
        struct stat info;
        if (IsWorkFolderName(name) && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == geteuid() && !IsInUse(path, processes)) {
            stale.push_back(path);
        }
    }
    for (const std::string& folder : stale) {
        WriteLog(L"a work folder of an earlier run is removed: %ls",
                 win::FromSystemPath(folder).c_str());
        DeleteDirectory(folder);
    }
}

// A copy whose skin cannot be read says so instead of showing windows that
// nothing answers, and ends having removed nothing.
int EndWithoutSkin(const std::string& skinFolder) {
    const std::wstring text =
        std::wstring(kNoSkinText) + L"（“" + win::FromSystemPath(skinFolder) + L"”）";
    WriteLog(L"[Failed] %ls", text.c_str());
    ShowMessage(text);
    RemoveWorkFolder();
    return 3;
}

// A kill cut the last step short: its rest needs no wizard and no skin
// (which may be half gone), only the one run at a time.
int FinishUnfinishedLastStep(const UninstallPlan& plan) {
    win::MutexHandle wizard = win::CreateMutexW(kSecondStageMutex, true);
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        WriteLog(L"another uninstall runs");
        return -1;
    }
    const std::wstring failure = FinishLastStep(plan);
    StartUi();
    ShowMessage(failure.empty() ? kUninstalledText : kFailedTitle + failure);
    return failure.empty() ? 0 : 3;
}

}  // namespace

bool CreateWorkDirectory(std::string* folder) {
    std::string temp;
    if (!GetTempDirectory(&temp)) {
        return false;
    }
    std::string pattern = temp + kWorkFolderName + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        return false;
    }
    *folder = pattern;
    return true;
}

std::string WorkFolderOfProgram() {
    const std::string program = win::GetModuleSystemFileName();
    const std::string work = FolderOf(program);
    std::string temp;
    if (work.empty() || NameOf(program).rfind(kProgramCopyName, 0) != 0 ||
        !GetTempDirectory(&temp)) {
        return "";
    }
    const std::string prefix = std::string(kWorkFolderName) + "-";
    if (NameOf(work).rfind(prefix, 0) != 0 || ResolvePath(FolderOf(work)) != ResolvePath(temp)) {
        return "";
    }
    struct stat info;
    if (lstat(work.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        return "";
    }
    return work;
}

bool SelfDelete() {
    if (WorkFolderOfProgram().empty()) {
        return false;
    }
    const std::string program = win::GetModuleSystemFileName();
    return unlink(program.c_str()) == 0 || errno == ENOENT;
}

int RunFirstStage(const std::string& program) {
    RemoveStaleWorkFolders();
    const std::string folder = FolderOf(program);
    UninstallPlan left;
    if (PlanUnfinishedLastStep(folder, &left)) {
        return FinishUnfinishedLastStep(left);
    }
    std::string work;
    bool started = false;
    if (CreateWorkDirectory(&work)) {
        const std::string skin = work + "/" + kSkinCopyName;
        const std::string copy = work + "/" + kProgramCopyName;
        if (!IsUtf8Path(skin)) {
            WriteLog(L"[Failed] the temporary folder %ls is no UTF-8 text",
                     win::FromSystemPath(work).c_str());
        } else {
            // A copy without its skin could show nothing.
            started = CopyDirectory(folder + "/" + kSkinFolder, skin) &&
                      CopyRegularFile(program, copy) &&
                      win::StartSystemProgram(copy, {skin, folder});
        }
    }
    if (started) {
        return 0;
    }
    WriteLog(L"[Failed] the copy of the uninstaller could not be started");
    StartUi();
    ShowMessage(kStartFailedText);
    if (!work.empty()) {
        DeleteDirectory(work);
    }
    return 3;
}

int RunSecondStage(const std::string& skinFolder, const std::string& installFolder) {
    // A first stage ends once its copy has started, so two launches a moment
    // apart each get past the first stage's lock; the copies meet here.
    win::MutexHandle wizard = win::CreateMutexW(kSecondStageMutex, true);
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        WriteLog(L"another uninstall runs");
        RemoveWorkFolder();
        return -1;
    }
    if (!StartUi()) {
        std::fprintf(stderr, "MirelUni: the uninstaller needs a display\n");
        RemoveWorkFolder();
        return 1;
    }
    DuiLib::CPaintManagerUI::SetResourcePath((win::FromSystemPath(skinFolder) + L"/").c_str());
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
    // The run is this stage's; the wizard and its worker get a share.
    const auto run = std::make_shared<UninstallRun>(std::move(plan));
    const std::string& productFolder = run->Plan().location;

    if (IsAnyProcessRunning(productFolder)) {
        const Answer answer = AskQuestion(nullptr, kRunningProgramsQuestion);
        if (answer == Answer::kNoWindow) {
            return EndWithoutSkin(skinFolder);
        }
        if (answer != Answer::kYes) {
            RemoveWorkFolder();
            return 1;
        }
        KillProductPrograms(productFolder);
    }
    bool opened = false;
    {
        MainFrame wizard(run);
        if (wizard.Create(nullptr, L"卸载MirelDesk", kWizardStyle,
                          win::WS_EX_WINDOWEDGE | win::WS_EX_TOPMOST) &&
            wizard.HasPages()) {
            opened = true;
            wizard.CenterWindow();
            wizard.ShowModal();
        }
        if (win::IsWindow(wizard.GetHWND())) {
            win::DestroyWindow(wizard.GetHWND());
        }
    }
    if (!opened) {
        return EndWithoutSkin(skinFolder);
    }
    RemoveWorkFolder();
    return run->Flags().failed ? 3 : 0;
}

int wWinMain(int argc, char** argv) {
    if (argc >= 2) {
        WatchWorkFolder();
    }
    win::MutexHandle mutex = win::CreateMutexW(kFirstStageMutex, true);
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS && argc < 2) {
        return -1;
    }
    WriteLog(L"argc:%d", argc);
    if (argc < 2) {
        return RunFirstStage(win::GetModuleSystemFileName());
    }
    return RunSecondStage(argv[1], argc > 2 ? argv[2] : "");
}

}  // namespace mirel::uninstall

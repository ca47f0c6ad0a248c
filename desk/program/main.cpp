// MirelDesk's entry. The start is a list of named steps (RunMirelDesk);
// what they make lives in one object for the whole run, so that it goes in
// the reverse order at the end, after the message loop and an orderly
// shutdown of the engine.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/logger/logger.h"
#include "common/net/file_downloader.h"
#include "common/net/service_root.h"
#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "common/skin_log/skin_failure_log.h"
#include "common/sysutil/detached_work.h"
#include "common/sysutil/start_trace.h"
#include "common/sysutil/sysutil.h"
#include "desk/account/auto_sign_in.h"
#include "desk/account/auto_sign_in_request.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/provider/provider_pages.h"
#include "desk/account/register/register_windows.h"
#include "desk/account/run_login_window.h"
#include "desk/browser/client_app.h"
#include "desk/core/cache/startup_check.h"
#include "desk/core/messages/message_store.h"
#include "desk/mainwnd/load_watchdog.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/mainwnd/tray_icon.h"
#include "desk/notices/local_notices.h"
#include "desk/pages/codesearch/code_search_page.h"
#include "desk/pages/famous/famous_school_page.h"
#include "desk/pages/famous/region_store.h"
#include "desk/pages/home/main_home_lists.h"
#include "desk/pages/native_pages.h"
#include "desk/pages/panel/main_user_panel.h"
#include "desk/program/program_globals.h"
#include "desk/program/start_gate.h"
#include "desk/settings/main_settings_window.h"
#include "desk/shell/account_windows_role.h"
#include "desk/shell/home_lists_role.h"
#include "desk/shell/load_watchdog_role.h"
#include "desk/shell/message_popups_role.h"
#include "desk/shell/native_pages_role.h"
#include "desk/shell/settings_window_role.h"
#include "desk/shell/transfer_windows_role.h"
#include "desk/shell/tray_icon_role.h"
#include "desk/shell/user_panel_role.h"
#include "desk/shell/video_popup_role.h"
#include "desk/shell/voice_recorder_role.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/transfer_windows/upload/upload_transfer_windows.h"
#include "desk/ui/modal_turn.h"
#include "desk/ui/program_icon.h"
#include "desk/video/video_popup.h"
#include "desk/voice/voice_recorder.h"
#include "platform/cef/cef_app.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/mutex.h"
#include "platform/win/process.h"
#include "platform/win/ui/message_loop.h"

namespace {

constexpr std::chrono::milliseconds kDetachedWorkWait{1000};

// The download task list. Grablet's threads report to it until the process
// ends (a download still running at exit is not waited for), so it is made
// once and never destroyed; the pointer keeps it reachable to the end.
DownloadList* g_Downloads = nullptr;

DownloadList& Downloads() {
    if (!g_Downloads) {
        g_Downloads = new DownloadList;
    }
    return *g_Downloads;
}

// The signed-in member and the windows beside the main window for the whole
// run (made hidden right after the main window).
struct Companions {
    Session session;
    // The user's settings file, read and written through this one object.
    UserSettings user_settings{SettingsFilePath()};
    MainSettingsWindow settings_window{user_settings};
    // What the settings window sets of the main window, once it is made.
    std::unique_ptr<MainWindowSettingsLink> main_window_link;
    NoticeWindows notices{[this] { return session.UserIdText(); }, &session};
};

// The main window's parts of the program; they outlive the window.
struct DeskParts {
    explicit DeskParts(Companions& companions)
        : video(companions.session),
          transfers(Downloads(), modal_turns, &companions.notices, &video,
                    &companions.user_settings),
          member_regions(companions.session, regions),
          famous_school(regions.path()),
          code_search(&answers, &accounts),
          pages(&famous_school, &code_search) {}

    PageLoadWatchdog watchdog;
    // Every sign-in window attaches to it.
    ProviderSignInInstaller provider_sign_in;
    MainAccountWindows accounts{
        AccountDialogs{[this](AccountArea& frame, win::HWND owner, int page) {
                           return RunLoginWindow(frame, owner, page, &provider_sign_in);
                       },
                       &RunRegisterWindow, &RunRecoverPasswordWindow}};
    PlayVideoPopup video;
    // The modal windows the pages ask for, one of a kind at a time across
    // the main window and the transfer windows.
    ModalTurns modal_turns;
    TransferWindowsWithUploads transfers;
    MainVoiceRecorder recorder;
    famous::XmlRegionStore regions{famous::RegionStorePath()};
    // Before the window: a member's region is in force when the window and
    // the other parts hear of the sign-in.
    famous::MemberRegions member_regions;
    famous::FamousSchoolPage famous_school;
    ZnjfAnswerDesk answers{mirel::ServiceRoot()};
    CodeSearchPage code_search;
    MainNativePages pages;
    MainHomeLists lists;
    MainUserPanel panel;
    MainTrayIcon tray{
        [this](win::HWND main_window) { transfers.ShowDownloadsFromTray(main_window); }};
};

// What the steps make, in the order they make it.
struct DeskRun {
    DeskRun(int argc, char** argv) : main_args(argc, argv) {}

    // The browser cache's fetch that failed at the start goes on in the
    // background, waited for when the run ends.
    mirel::HttpFileDownloader startup_downloader;
    win::MutexHandle cache_mutex;
    // The cache check, beside the start; it ends before the downloader.
    std::unique_ptr<mirel::StartupCacheCheck> cache_check;
    CefRefPtr<ClientApp> app;
    CefMainArgs main_args;
    // The first command-line argument, empty when there is none. Once a
    // global, it keeps its global's name as the start's own member; the
    // main window's start knows it as g_FirstArgument and gets only what it
    // reads of it (SetStartedAfterUpdate).
    std::wstring g_CommandWord;
    std::unique_ptr<Companions> companions;
    win::MutexHandle single_instance;
    std::unique_ptr<DeskParts> parts;
    // The window deletes its object after its final message.
    MainFrame* frame = nullptr;
    std::weak_ptr<const void> frame_alive;
};

// A step goes on with nullopt or ends the start with the program's exit code.
using StartStep = std::optional<int> (*)(DeskRun&);

// The crash handler and the logger registry, before anything that may fail.
std::optional<int> Logs(DeskRun& run) {
    InitProgramGlobals();
    if (run.main_args.argc > 1) {
        run.g_CommandWord = win::FromSystemPath(run.main_args.argv[1]);
    }
    return std::nullopt;
}

// Every section page is the service root followed by a path, opened in the
// browsers: a root that is no web address of a host (a script or file
// address, a port out of range) would be opened as it is. Such a root ends
// the start, with the reason on standard error and in the log.
std::optional<int> Settings(DeskRun&) {
    const std::string root = mirel::ServiceRoot();
    const std::string problem = mirel::ServiceRootProblem(root);
    if (problem.empty()) {
        return std::nullopt;
    }
    LogError(GetLogger(L"MirelDesk"), L"the service_root setting \"%ls\" %ls",
             win::FromSystemPath(root).c_str(), win::FromSystemPath(problem).c_str());
    std::fprintf(stderr,
                 "MirelDesk: the service_root setting \"%s\" %s; it must be http:// or https://, "
                 "a host and an optional port (MIREL_SERVICE_ROOT, or service_root in "
                 "config/mirel.ini)\n",
                 root.c_str(), problem.c_str());
    return 2;
}

// A second start of the user hands over to the running one.
std::optional<int> Gate(DeskRun& run) {
    StartGateInput gate;
    gate.parent_pid = GetParentProcessId(win::GetCurrentProcessId());
    // The gate asks whether the parent is a shell: only the parent is read,
    // not every process of the machine.
    if (IsShellProcess(gate.parent_pid)) {
        gate.shell_pids.push_back(gate.parent_pid);
    }
    gate.command_word = run.g_CommandWord;
    win::OutputDebugString(L"父进程Id:" + std::to_wstring(static_cast<int>(gate.parent_pid)) +
                           L"\n");
    win::OutputDebugString(L"命令行参数：" + run.g_CommandWord + L"\n");
    if (!IsStartRefused(gate, &IsSecondInstanceRunning)) {
        return std::nullopt;
    }
    win::OutputDebugString(L"错误的打开方式,已屏蔽!\n");
    ActivateRunningMainWindow();
    return 0;
}

// The first MirelDesk of the user checks the browser cache, before the
// browser runtime opens any of its files. The check mostly waits for the
// service's version file and touches no window: it runs on a thread of its
// own beside the display's connection and the skin, and the engine waits
// for it: a service that keeps the version file longer than the fetch's few
// seconds counts as a failed fetch (StartupCacheCheck).
std::optional<int> Folders(DeskRun& run) {
    InitAppDataDir();
    // The files the program replaces in one step: a run killed while it
    // wrote one left a temporary file beside it.
    RemoveLeftoversOfKilledWrites(
        {SettingsFilePath(), famous::RegionStorePath(), DownloadListFilePath(),
         UploadListFilePath(), win::FromSystemPath(MessageCentreFilePath()), SessionFilePath()});
    run.cache_mutex = win::CreateMutexW(kCacheMutex, true);
    if (!run.cache_mutex || win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        return std::nullopt;
    }
    run.cache_check = std::make_unique<mirel::StartupCacheCheck>(run.startup_downloader);
    run.cache_check->Start();
    return std::nullopt;
}

// The engine's own processes end here.
std::optional<int> EngineProcess(DeskRun& run) {
    run.app = new ClientApp();
    const int exit_code = CefExecuteProcess(run.main_args, run.app.get());
    return exit_code >= 0 ? std::optional<int>(exit_code) : std::nullopt;
}

std::optional<int> Skin(DeskRun&) {
    InstallSkinFailureLog();
    DuiLib::CPaintManagerUI::SetResourcePath(
        (DuiLib::CPaintManagerUI::GetInstancePath() + L"skin/MirelDesk/").c_str());
    RegisterProgramIcons();
    return std::nullopt;
}

// The display's connection: the longest piece of the engine's start that
// opens none of the browser's files, made while the cache check runs. When
// there is no display, the engine's start below says so.
std::optional<int> Display(DeskRun&) {
    win::InitUi();
    return std::nullopt;
}

std::optional<int> Engine(DeskRun& run) {
    if (run.cache_check) {
        run.cache_check->WaitBeforeRuntime();
    }
    CefSettings settings;
    const std::wstring cache_path = win::GetLocalAppDataFolder() + L"/Mirel/main";
    settings.cache_path = cache_path;
    if (!FolderExists(cache_path + L"/Runlog")) {
        win::CreateDirectoryTree(cache_path + L"/Runlog");
    }
    settings.log_file = cache_path + L"/Runlog/run.log";
    settings.log_severity = LOGSEVERITY_DISABLE;
    settings.multi_threaded_message_loop = false;
    if (CefInitialize(run.main_args, settings, run.app.get())) {
        return std::nullopt;
    }
    LogError(GetLogger(L"MirelDesk"), L"the browser runtime could not start (no display?)");
    std::fprintf(stderr, "MirelDesk: the browser runtime could not start\n");
    return 1;
}

// The stores read from here on (the download list first) tell the user
// when one had to be set aside or cannot be saved.
std::optional<int> Stores(DeskRun& run) {
    run.companions = std::make_unique<Companions>();
    run.companions->notices.TellStoreTroublesAsNotices();
    return std::nullopt;
}

// "-mropen" while another instance holds the name brings that one forward.
std::optional<int> SingleOpen(DeskRun& run) {
    if (run.g_CommandWord != kOpenWord) {
        return std::nullopt;
    }
    run.single_instance = win::CreateMutexW(kSingleInstanceMutex, true);
    if (!run.single_instance || win::GetLastError() != win::ERROR_ALREADY_EXISTS) {
        return std::nullopt;
    }
    BringRunningMainWindowForward();
    CefShutdown();
    return 0;
}

std::optional<int> Parts(DeskRun& run) {
    run.parts = std::make_unique<DeskParts>(*run.companions);
    return std::nullopt;
}

MainFrameParts FrameParts(Companions& companions, DeskParts& parts) {
    MainFrameParts frame_parts;
    frame_parts.tray = &parts.tray;
    frame_parts.watchdog = &parts.watchdog;
    frame_parts.popups = &companions.notices;
    frame_parts.settings = &companions.settings_window;
    frame_parts.accounts = &parts.accounts;
    frame_parts.transfers = &parts.transfers;
    frame_parts.recorder = &parts.recorder;
    frame_parts.video = &parts.video;
    frame_parts.pages = &parts.pages;
    frame_parts.lists = &parts.lists;
    frame_parts.panel = &parts.panel;
    frame_parts.turns = &parts.modal_turns;
    return frame_parts;
}

// The main window with the automatic sign-in; the window's start-up asks
// for the first page.
std::optional<int> Window(DeskRun& run) {
    Session& session = run.companions->session;
    MainFrame* frame = new MainFrame(session, run.companions->user_settings,
                                     FrameParts(*run.companions, *run.parts));
    mirel::MarkStartStep("Window: MainFrame");
    run.frame_alive = frame->Lifetime();
    frame->SetStartedAfterUpdate(run.g_CommandWord == kUpdateCompletedWord);
    bool sign_in_started = false;
    SessionUserRecord saved =
        RunAutomaticSignIn(AccountAutoSignInCalls(), kAutoSignInWait, &sign_in_started);
    if (sign_in_started) {
        session.TakeAutoSignIn(saved);
    }
    mirel::MarkStartStep("Window: automatic sign-in");
    win::HWND main_window = frame->Create(
        nullptr, L"MirelDesk", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 980, 640);
    mirel::MarkStartStep("Window: Create");
    if (!main_window) {
        LogError(GetLogger(L"MirelDesk"), L"the main window could not be created");
        delete frame;
        CefShutdown();
        return 1;
    }
    run.frame = frame;
    frame->CenterWindow();
    win::SetWindowPos(main_window, win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_SHOWWINDOW);
    return std::nullopt;
}

// The windows beside the main window, made hidden right after it, before
// the loop runs: the tray menu shows them.
std::optional<int> SecondaryWindows(DeskRun& run) {
    MainFrame* frame = run.frame;
    Companions& companions = *run.companions;
    const win::HWND main_window = frame->GetHWND();
    companions.main_window_link = std::make_unique<MainWindowSettingsLink>(
        *frame, [frame](unsigned char choice) { frame->SetCloseChoice(choice); });
    companions.settings_window.CreateSettingsWindow(main_window, companions.main_window_link.get());
    mirel::MarkStartStep("SecondaryWindows: settings window");
    companions.notices.CreateWindows(main_window, companions.settings_window.GetClientVersion(),
                                     MainFrameMarksRef(*frame));
    return std::nullopt;
}

// Runs until the last browser has closed.
void Loop(DeskRun& run) {
    CefRunMessageLoop();
    // Whatever the way out (the tray's exit too), the pages' workers end
    // before the window they report to.
    run.parts->famous_school.StopWorkers();
}

// Every browser has closed; the main window goes now, and its object with
// it, then the transfer windows and the engine.
int Exit(DeskRun& run) {
    if (!run.frame_alive.expired() && win::IsWindow(run.frame->GetHWND())) {
        win::DestroyWindow(run.frame->GetHWND());
    }
    run.parts->transfers.CloseDownloadManager();
    CefShutdown();
    win::ReleaseMutex(run.cache_mutex);
    return 0;
}

// The start, step by step; each may end it with the program's exit code.
// The names are the start trace's (MIREL_START_TRACE).
struct NamedStartStep {
    const char* name;
    StartStep run;
};
constexpr NamedStartStep kStartSteps[] = {
    {"Logs", &Logs},
    {"Settings", &Settings},
    {"Gate", &Gate},
    {"Folders", &Folders},
    {"EngineProcess", &EngineProcess},
    {"Skin", &Skin},
    {"Display", &Display},
    {"Engine", &Engine},
    {"Stores", &Stores},
    {"SingleOpen", &SingleOpen},
    {"Parts", &Parts},
    {"Window", &Window},
    {"SecondaryWindows", &SecondaryWindows},
};

int RunMirelDesk(int argc, char** argv) {
    DeskRun run(argc, argv);
    for (const NamedStartStep& step : kStartSteps) {
        std::optional<int> exit_code = step.run(run);
        mirel::MarkStartStep(step.name);
        if (exit_code) {
            return *exit_code;
        }
    }
    Loop(run);
    return Exit(run);
}

}  // namespace

int main(int argc, char** argv) {
    mirel::MarkStartStep("main");
    // Before any thread, and ended after the detached work's last transfer.
    mirel::CurlGlobal curl;
    const int code = RunMirelDesk(argc, argv);
    // Work whose window went before it ended (a feedback post) was asked to
    // stop then; it gets a moment to end before the program's statics go.
    mirel::WaitForDetachedWork(kDetachedWorkWait);
    return code;
}

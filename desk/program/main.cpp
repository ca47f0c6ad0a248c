// MirelDesk's entry: the start gate, the browser cache check, the browser
// runtime, the main window and its companions, the message loop and an
// orderly shutdown.

#include <chrono>
#include <cstdio>
#include <memory>

#include "common/logger/logger.h"
#include "common/net/file_downloader.h"
#include "common/net/service_root.h"
#include "common/settings/settings_file.h"
#include "common/settings/user_settings.h"
#include "common/skin_log/skin_failure_log.h"
#include "common/sysutil/detached_work.h"
#include "common/sysutil/sysutil.h"
#include "desk/account/auto_sign_in.h"
#include "desk/account/auto_sign_in_request.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/account/provider/provider_pages.h"
#include "desk/account/register/register_windows.h"
#include "desk/account/run_login_window.h"
#include "desk/browser/client_app.h"
#include "desk/core/cache/cache_check.h"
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
#include "desk/transfer/download_list.h"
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

namespace {

constexpr std::chrono::milliseconds kDetachedWorkWait{1000};

// The download task list. Grablet's threads report to it until the process
// ends (a download still running at exit is not waited for), so it is made
// once and never destroyed; the pointer keeps it reachable to the end.
DownloadList* g_Downloads = nullptr;

// Every section page is the service root followed by a path, opened in the
// browsers: a root that is no web address of a host (a script or file
// address, a port out of range) would be opened as it is. False, with the
// reason on standard error and in the log, for such a root.
bool CheckServiceRoot() {
    const std::string root = mirel::ServiceRoot();
    const std::string problem = mirel::ServiceRootProblem(root);
    if (problem.empty()) {
        return true;
    }
    LogError(GetLogger(L"MirelDesk"), L"the service_root setting \"%ls\" %ls",
             win::FromSystemPath(root).c_str(), win::FromSystemPath(problem).c_str());
    std::fprintf(stderr,
                 "MirelDesk: the service_root setting \"%s\" %s; it must be http:// or https://, "
                 "a host and an optional port (MIREL_SERVICE_ROOT, or service_root in "
                 "config/mirel.ini)\n",
                 root.c_str(), problem.c_str());
    return false;
}

int RunMirelDesk(int argc, char** argv) {
    InitProgramGlobals();
    if (!CheckServiceRoot()) {
        return 2;
    }
    if (argc > 1) {
        g_CommandWord = win::FromSystemPath(argv[1]);
    }

    StartGateInput gate;
    gate.parent_pid = GetParentProcessId(win::GetCurrentProcessId());
    // The gate asks whether the parent is a shell: only the parent is read,
    // not every process of the machine.
    if (IsShellProcess(gate.parent_pid)) {
        gate.shell_pids.push_back(gate.parent_pid);
    }
    gate.command_word = g_CommandWord;
    win::OutputDebugString(L"父进程Id:" + std::to_wstring(static_cast<int>(gate.parent_pid)) +
                           L"\n");
    win::OutputDebugString(L"命令行参数：" + g_CommandWord + L"\n");
    if (IsStartRefused(gate, &IsSecondInstanceRunning)) {
        win::OutputDebugString(L"错误的打开方式,已屏蔽!\n");
        ActivateRunningMainWindow();
        return 0;
    }

    InitAppDataDir();
    // The first MirelDesk of the user checks the browser cache, before the
    // browser runtime opens any of its files; a fetch that failed goes on in
    // the background, waited for when the run ends.
    mirel::HttpFileDownloader startup_downloader;
    win::MutexHandle cache_mutex = win::CreateMutexW(kCacheMutex, true);
    if (cache_mutex && win::GetLastError() != win::ERROR_ALREADY_EXISTS) {
        mirel::CheckBrowserCache(startup_downloader);
    }

    CefRefPtr<ClientApp> app = new ClientApp();
    CefMainArgs main_args(argc, argv);
    int exit_code = CefExecuteProcess(main_args, app.get());
    if (exit_code >= 0) {
        return exit_code;
    }

    InstallSkinFailureLog();
    DuiLib::CPaintManagerUI::SetResourcePath(
        (DuiLib::CPaintManagerUI::GetInstancePath() + L"skin/MirelDesk/").c_str());
    RegisterProgramIcons();

    CefSettings settings;
    const std::wstring cache_path = win::GetLocalAppDataFolder() + L"/Mirel/main";
    settings.cache_path = cache_path;
    if (!FolderExists(cache_path + L"/Runlog")) {
        win::CreateDirectoryTree(cache_path + L"/Runlog");
    }
    settings.log_file = cache_path + L"/Runlog/run.log";
    settings.log_severity = LOGSEVERITY_DISABLE;
    settings.multi_threaded_message_loop = false;
    if (!CefInitialize(main_args, settings, app.get())) {
        LogError(GetLogger(L"MirelDesk"), L"the browser runtime could not start (no display?)");
        std::fprintf(stderr, "MirelDesk: the browser runtime could not start\n");
        return 1;
    }

    // The signed-in member, kept for the whole run.
    Session session;
    // The user's settings file, read and written through this one object.
    UserSettings user_settings(SettingsFilePath());
    // The windows beside the main window for the whole run, made hidden
    // once the first page has been asked for.
    MainSettingsWindow settings_window(user_settings);
    NoticeWindows notices([&session] { return session.UserIdText(); });
    // The stores read from here on (the download list first) tell the user
    // when one had to be set aside or cannot be saved.
    notices.TellStoreTroublesAsNotices();

    win::MutexHandle single_instance;
    if (g_CommandWord == kOpenWord) {
        single_instance = win::CreateMutexW(kSingleInstanceMutex, true);
        if (single_instance && win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
            BringRunningMainWindowForward();
            CefShutdown();
            return 0;
        }
    }

    // The main window's parts of the program; they outlive the window.
    PageLoadWatchdog watchdog;
    // Every sign-in window attaches to it.
    ProviderSignInInstaller provider_sign_in;
    MainAccountWindows accounts(
        AccountDialogs{[&provider_sign_in](MainWindowHost& frame, win::HWND owner, int page) {
                           return RunLoginWindow(frame, owner, page, &provider_sign_in);
                       },
                       &RunRegisterWindow, &RunRecoverPasswordWindow});
    PlayVideoPopup video;
    if (!g_Downloads) {
        g_Downloads = new DownloadList;
    }
    // The modal windows the pages ask for, one of a kind at a time across
    // the main window and the transfer windows.
    ModalTurns modal_turns;
    TransferWindowsWithUploads transfers(*g_Downloads, modal_turns, &notices, &video,
                                         &user_settings);
    MainVoiceRecorder recorder;
    famous::XmlRegionStore regions(famous::RegionStorePath());
    famous::FamousSchoolPage famous_school(regions.path());
    ZnjfAnswerDesk answers(mirel::ServiceRoot());
    CodeSearchPage code_search(&answers);
    MainNativePages pages(&famous_school, &code_search);
    MainHomeLists lists;
    MainUserPanel panel;
    MainTrayIcon tray(
        [&transfers](win::HWND main_window) { transfers.ShowDownloadsFromTray(main_window); });
    MainFrameParts parts;
    parts.tray = &tray;
    parts.watchdog = &watchdog;
    parts.popups = &notices;
    parts.settings = &settings_window;
    parts.accounts = &accounts;
    parts.transfers = &transfers;
    parts.recorder = &recorder;
    parts.video = &video;
    parts.pages = &pages;
    parts.regions = &regions;
    parts.lists = &lists;
    parts.panel = &panel;
    parts.turns = &modal_turns;

    InitAppDataDir();
    // The window deletes its object after its final message.
    MainFrame* frame = new MainFrame(session, user_settings, parts);
    const std::weak_ptr<const void> frame_alive = frame->Lifetime();
    frame->SetStartedAfterUpdate(g_CommandWord == kUpdateCompletedWord);
    bool sign_in_started = false;
    SessionUserRecord saved =
        RunAutomaticSignIn(AccountAutoSignInCalls(), kAutoSignInWait, &sign_in_started);
    if (sign_in_started) {
        session.TakeAutoSignIn(saved);
    }

    win::HWND main_window = frame->Create(
        nullptr, L"MirelDesk", win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW, 0, 0, 0, 980, 640);
    if (!main_window) {
        LogError(GetLogger(L"MirelDesk"), L"the main window could not be created");
        delete frame;
        CefShutdown();
        return 1;
    }
    frame->CenterWindow();
    win::SetWindowPos(main_window, win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_SHOWWINDOW);
    // Hidden until asked for: made once the first page has been asked for.
    frame->AfterFirstPageRequest([frame, main_window, &settings_window, &notices] {
        settings_window.CreateSettingsWindow(main_window, frame);
        notices.CreateWindows(main_window, settings_window.ClientVersion(),
                              MainFrameMarksRef(*frame));
    });

    CefRunMessageLoop();
    // Whatever the way out (the tray's exit too), the pages' workers end
    // before the window they report to.
    famous_school.StopWorkers();

    // Every browser has closed; the main window goes now, and its object
    // with it.
    if (!frame_alive.expired() && win::IsWindow(frame->GetHWND())) {
        win::DestroyWindow(frame->GetHWND());
    }
    transfers.CloseDownloadManager();
    CefShutdown();
    win::ReleaseMutex(cache_mutex);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread, and ended after the detached work's last transfer.
    mirel::CurlGlobal curl;
    const int code = RunMirelDesk(argc, argv);
    // Work whose window went before it ended (a feedback post) was asked to
    // stop then; it gets a moment to end before the program's statics go.
    mirel::WaitForDetachedWork(kDetachedWorkWait);
    return code;
}

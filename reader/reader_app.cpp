#include "reader/reader_app.h"

#include <cstdio>
#include <filesystem>

#include "common/skin_log/skin_failure_log.h"
#include "platform/cef/cef_app.h"
#include "platform/duilib/ui_lib.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "reader/document/page_envelope.h"
#include "reader/main_frame.h"

namespace mirel::reader {

namespace {

// Overlapped window (caption, system menu, sizing frame, minimise and
// maximise boxes), visible.
constexpr DuiLib::DWORD kMainFrameStyle = 0x10CF0000u;
constexpr int kMainFrameWidth = 400;
constexpr int kMainFrameHeight = 303;

}  // namespace

std::wstring DocumentPathFromArgument(const char* argument) {
    if (!argument || !*argument) {
        return std::wstring();
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(argument, error);
    return win::FromSystemPath(error ? std::string(argument) : path.string());
}

void SetReaderSkinFolder() {
    DuiLib::CDuiString folder = DuiLib::CPaintManagerUI::GetInstancePath() + L"skin/MirelReader/";
    DuiLib::CPaintManagerUI::SetResourcePath(folder.c_str());
}

CefSettings MakeReaderSettings() {
    CefSettings settings;
    settings.log_severity = LOGSEVERITY_DISABLE;
    // Each folder is made on its own; a failure leaves the log without a
    // folder, and the log is off anyway.
    std::wstring folder = win::GetLocalAppDataFolder();
    win::CreateDirectoryTree(folder);
    for (const wchar_t* part : {L"/Mirel", L"/reader", L"/Runlog"}) {
        folder += part;
        win::CreateDirectory(folder);
    }
    settings.log_file = folder + L"/run.log";
    return settings;
}

MainFrame* CreateMainWindow(const std::wstring& firstArgument) {
    auto* frame = new MainFrame();
    frame->Create(nullptr, kReaderCaption, kMainFrameStyle, 0, 0, 0, kMainFrameWidth,
                  kMainFrameHeight);
    frame->CenterWindow();
    if (!firstArgument.empty()) {
        frame->SetCommandLinePath(firstArgument);
    }
    return frame;
}

int wWinMain(int argc, char** argv) {
    win::OutputDebugString(L"准备加载CSS样式");
    SetReaderSkinFolder();
    InstallSkinFailureLog();

    CefMainArgs args(argc, argv);
    if (!CefInitialize(args, MakeReaderSettings(), nullptr)) {
        std::fprintf(stderr, "MirelReader: the browser cannot start (is there a display?)\n");
        return 1;
    }
    win::OutputDebugString(L"准备启动主窗口");
    std::wstring firstArgument = DocumentPathFromArgument(argc > 1 ? argv[1] : nullptr);
    MainFrame* frame = CreateMainWindow(firstArgument);
    frame->ShowWindow(true);
    CefRunMessageLoop();
    CefShutdown();
    return 0;
}

}  // namespace mirel::reader

#include "reader/reader_app.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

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

// The names the descriptors' paths below were given, as the desktop shows
// a name that is no UTF-8 (each stray byte a U+FFFD): a message names the
// file the user chose, never the descriptor. One entry for each argument
// taken, so a run holds one.
struct ShownNames {
    std::mutex lock;
    std::map<std::wstring, std::wstring> byPath;
};

ShownNames& GivenNames() {
    static ShownNames names;
    return names;
}

// A name that is no UTF-8 (GBK from a Windows medium, stray bytes) has no
// wide form that leads back to its bytes. The file is opened by those bytes
// once and from then on named by its descriptor, which stays open for the
// run: the page is read again at every answer switch. A file that cannot be
// opened keeps the wide form, which names nothing, so it is reported as not
// opened.
std::wstring PathOfFileOpenedByBytes(const std::string& bytes) {
    const int descriptor = open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return win::FromSystemPath(bytes);
    }
    std::wstring path = L"/proc/self/fd/" + std::to_wstring(descriptor);
    ShownNames& names = GivenNames();
    std::lock_guard<std::mutex> hold(names.lock);
    names.byPath[path] = win::FromSystemPath(bytes);
    return path;
}

}  // namespace

std::wstring DocumentPathFromArgument(const char* argument) {
    if (!argument || !*argument) {
        return std::wstring();
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    const std::string bytes = error ? std::string(argument) : absolute.string();
    std::wstring path = win::FromSystemPath(bytes);
    if (win::ToSystemPath(path) != bytes) {
        return PathOfFileOpenedByBytes(bytes);
    }
    return path;
}

std::wstring ShownDocumentName(const std::wstring& path) {
    ShownNames& names = GivenNames();
    std::lock_guard<std::mutex> hold(names.lock);
    const auto found = names.byPath.find(path);
    return found == names.byPath.end() ? path : found->second;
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

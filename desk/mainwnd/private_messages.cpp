// The handlers of the main window's private messages that carry a payload
// or speak to a page: the temporary file and the upload list's changes (the
// dispatch is in main_frame_messages.cpp; the province choice is the native
// pages' own, desk/pages/native_pages.cpp).
//
// A message that carries a payload (a name, a record) carries the key of a
// payload this process handed over (posted_payload.h), never an address: a
// number another process posts finds nothing and is refused. Messages with
// integers only stay open to the programs outside (the updater).

#include <string>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/desktop_opener.h"
#include "common/sysutil/outside_text.h"
#include "common/sysutil/path_join.h"
#include "desk/browser/js_invoke.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/mainwnd/main_frame.h"
#include "platform/win/spawn.h"
#include "platform/win/utf8.h"

namespace {

void LogRefused(const wchar_t* what) {
    LogWarn(GetLogger(L"MirelDesk"), L"refused %ls", what);
}

// A bare file name of the temporary folder: no folder, no way up, no
// control character (a NUL would cut the path short).
bool IsPlainFileName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"/\\") == std::wstring::npos &&
           name.find(L"..") == std::wstring::npos && !mirel::HasControlCharacter(name);
}

}  // namespace

void MainFrame::OpenTemporaryFile(DuiLib::WPARAM key, DuiLib::LPARAM open) {
    std::unique_ptr<std::wstring> name = TakePayload<std::wstring>(key);
    if (!name || !IsPlainFileName(*name)) {
        LogRefused(L"a temporary file's name");
        return;
    }
    if (open == 1) {
        mirel::OpenOnDesktop(mirel::JoinPath(mirel::JoinPath(GetAppDataDir(), L"tmp"), *name),
                             mirel::OpenKind::kFile);
    }
}

// The upload list changed: the famous-teacher section's page (its main
// frame, or its frame "contentFrame") hears of it, with the frame's
// identifier first and the number second.
void MainFrame::TellUploadPage(DuiLib::UINT message, DuiLib::WPARAM value) {
    const char* function = "changeUploadNum";
    bool content_frame = false;
    if (message == WM_MRDK_UPLOAD_VIDEO_DELETED) {
        function = "uploadManageDeleteVedio";
        content_frame = true;
    } else if (message == WM_MRDK_UPLOAD_COURSE_DELETED) {
        function = "uploadManageDeleteCourse";
        content_frame = true;
    }
    WebClient* client = GetWebClient();
    if (!client) {
        return;
    }
    CefRefPtr<CefBrowser> msct = client->Sections().BrowserOf(kSectionMsct);
    if (!msct) {
        return;
    }
    CefRefPtr<CefFrame> frame =
        content_frame ? msct->GetFrame(CefString("contentFrame")) : msct->GetMainFrame();
    if (!frame) {
        return;
    }
    const std::string id = std::to_string(frame->GetIdentifier());
    const std::string number = std::to_string(static_cast<long long>(value));
    SendJsInvoke2(msct, function, 2, id.c_str(), number.c_str());
}

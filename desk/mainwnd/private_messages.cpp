// The main window's private messages beyond its start-up, its tabs and its
// session: files and progress, the recorder's, the lists' records, the
// video pop-up and the upload list's changes.
//
// A message that carries a payload (a name, a record) carries the key of a
// payload this process handed over (posted_payload.h), never an address: a
// number another process posts finds nothing and is refused. Messages with
// integers only stay open to the programs outside (the updater).

#include <string>

#include "desk/browser/js_invoke.h"
#include "desk/core/logger/logger.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/core/sysutil/app_folders.h"
#include "desk/core/sysutil/desktop_opener.h"
#include "desk/core/sysutil/outside_text.h"
#include "desk/core/sysutil/path_join.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"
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

// The upload list changed: the famous-teacher section's page (its main
// frame, or its frame "contentFrame") hears of it, with the frame's
// identifier first and the number second.
void TellUploadPage(WebClient* client, const char* function, bool content_frame,
                    win::WPARAM value) {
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

}  // namespace

bool MainFrame::HandlePrivateMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                     DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) {
    const MainFrameParts& parts = GetMainFrameParts();
    switch (uMsg) {
        case WM_MRDK_OPEN_TMP_FILE: {
            bHandled = TRUE;
            std::unique_ptr<std::wstring> name = TakePayload<std::wstring>(wParam);
            if (!name || !IsPlainFileName(*name)) {
                LogRefused(L"a temporary file's name");
                return true;
            }
            if (lParam == 1) {
                mirel::OpenOnDesktop(
                    mirel::JoinPath(mirel::JoinPath(GetAppDataDir(), L"tmp"), *name),
                    mirel::OpenKind::kFile);
            }
            return true;
        }
        case WM_MRDK_DESTROY_MAIN:
            // The real close: the browsers go first, then the window.
            win::PostMessageW(m_hWnd, win::WM_CLOSE, CloseParam(MainWindowClose::kClose), 0);
            return true;
        case WM_MRDK_RECORD_STOP:
            StopVoiceRecording();
            return true;
        case WM_MRDK_RECORD_FINISHED:
            if (parts.recorder) {
                parts.recorder->UploadAnswer();
            }
            return true;
        case WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER:
            if (parts.recorder) {
                parts.recorder->UploadAnswerThroughBrowser(m_WebClient ? m_WebClient->GetBrowser()
                                                                       : nullptr);
            }
            return true;
        case WM_MRDK_FILE_DOWNLOAD_PROGRESS:
            if (m_Controls.m_ProgressCtl) {
                m_Controls.m_ProgressCtl->SetValue(wParam == 100 ? 0 : static_cast<int>(wParam));
            }
            return true;
        case WM_MRDK_PROVINCE_CHOSEN: {
            std::unique_ptr<std::wstring> province = TakePayload<std::wstring>(wParam);
            if (!province) {
                LogRefused(L"a province choice");
            } else if (parts.pages) {
                parts.pages->OnProvinceChosen(*this, *province);
            }
            return true;
        }
        case WM_MRDK_SHOW_XT_PAGE:
            OpenXtSection();
            SetTabFlag(kSections[kSectionTx].key, true);
            return true;
        case WM_MRDK_ZNJF_SUBJECT_CHOSEN:
            if (parts.pages) {
                parts.pages->ShowVideoList(*this, static_cast<int>(lParam));
            }
            return true;
        case WM_MRDK_ADD_TEACHER_ITEM:
        case WM_MRDK_ADD_SCHOOL_ITEM:
            // The lists take their own records: a key of nothing they
            // handed over finds nothing there.
            if (parts.lists) {
                if (uMsg == WM_MRDK_ADD_TEACHER_ITEM) {
                    parts.lists->AddTeacherItem(*this, wParam);
                } else {
                    parts.lists->AddSchoolItem(*this, wParam);
                }
            }
            return true;
        case WM_MRDK_VIDEO_ACTION:
            // 1: "playVideo". The pop-up's own page gives its flowers and
            // buys its video through the pop-up, which closes and tells
            // the main page itself.
            if (wParam == 1) {
                ShowVideoPopup(m_VideoTitle, m_VideoUrl);
            }
            return true;
        case WM_MRDK_UPLOAD_COMPLETED:
            TellUploadPage(m_WebClient.get(), "changeUploadNum", false, wParam);
            return true;
        case WM_MRDK_UPLOAD_VIDEO_DELETED:
            TellUploadPage(m_WebClient.get(), "uploadManageDeleteVedio", true, wParam);
            return true;
        case WM_MRDK_UPLOAD_COURSE_DELETED:
            TellUploadPage(m_WebClient.get(), "uploadManageDeleteCourse", true, wParam);
            return true;
        default:
            return false;
    }
}

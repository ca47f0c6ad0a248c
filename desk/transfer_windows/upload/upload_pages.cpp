/*
 * Carries the tutoring page's upload requests from the file dialog to the upload window. Select
 * runs the open dialog in its modal turn and checks the page's name and the chosen file. It then
 * builds the name the file gets inside the zip, tells the page's frame through a script call and
 * keeps the choice in choice_. SubmitVideo and SubmitCourseware use BuildItem to turn the kept
 * files, the page's id and folder and its texts into an UploadPackItem. They post that item to the
 * upload window and clear that kind's choice.
 */
#include "desk/transfer_windows/upload/upload_pages.h"

#include <memory>

#include "common/logger/logger.h"
#include "common/net/reachability.h"
#include "common/net/service_root.h"
#include "common/sysutil/folder_utils.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/page_origin.h"
#include "desk/browser/section_table.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/upload/upload_names.h"
#include "desk/transfer/upload/upload_types.h"
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"

namespace {

// Shown when the service root's host cannot be reached; only a micro-course submission checks
// this.
const wchar_t kNoNetwork[] = L"当前网络连接异常！";
// What the page got wrong, not the user's file: the user can only reload
// the page and try again.
const wchar_t kBadPageName[] = L"页面给出的文件名无效，请刷新页面后重新选择！";
const wchar_t kBadSubmissionId[] = L"页面给出的作品编号无效，请刷新页面后重新提交！";
const wchar_t kBadRemoteFolder[] = L"页面给出的上传位置无效，请刷新页面后重新提交！";
// Image attributes in DuiLib's picture syntax: the warning picture, and a region of a shared image
// that goes at kDuplicatePicturePlace in the prompt.
const wchar_t kWarningPicture[] = L"file='upload/warring.png'";
const wchar_t kDuplicatePicture[] = L"file='upload/uploadcontrol.png' source='1,73,32,102'";
const win::RECT kDuplicatePicturePlace = {25, 50, 56, 79};

// The text always comes from RefusalText for the kind and the check. A duplicate gets the
// duplicate picture, a missing or unreadable file gets the text alone, and any other check gets
// the warning picture.
void ShowRefusal(ModalTurns& turns, win::HWND owner, UploadFileKind kind, ChosenFileCheck check) {
    switch (check) {
        case ChosenFileCheck::kDuplicate:
            ShowPromptInTurn(turns, owner, RefusalText(kind, check), kDuplicatePicture,
                             &kDuplicatePicturePlace);
            break;
        case ChosenFileCheck::kMissing:
        case ChosenFileCheck::kUnreadable:
            ShowPromptInTurn(turns, owner, RefusalText(kind, check));
            break;
        default:
            ShowPromptInTurn(turns, owner, RefusalText(kind, check), kWarningPicture);
            break;
    }
}

// The file the user chose in the kind's open dialog; empty when cancelled.
std::string ChooseFile(ModalTurns& turns, win::HWND owner, UploadFileKind kind) {
    // When the turn is not taken, the caller gets the same empty path as for a cancel, so nothing
    // is chosen.
    ModalTurn turn(turns, L"the open dialog");
    if (!turn.Taken()) {
        return std::string();
    }
    turn.SetForward([] { win::PresentOpenDialog(win::DialogKind::kOpenFile); });
    // The buffer is zero-filled so the dialog opens with no file name. Because of
    // OFN_FILEMUSTEXIST only an existing file is returned, with its path limited to MAX_PATH.
    wchar_t file[win::MAX_PATH] = {};
    win::OPENFILENAMEW dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = DialogFilterOf(kind);
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = win::MAX_PATH;
    dialog.lpstrTitle = DialogTitleOf(kind);
    dialog.Flags =
        win::OFN_EXPLORER | win::OFN_FILEMUSTEXIST | win::OFN_HIDEREADONLY | win::OFN_ENABLEHOOK;
    if (!win::GetOpenFileNameW(&dialog)) {
        return std::string();
    }
    // The path is returned in ToSystemPath's narrow form; BuildItem turns such a path back with
    // FromSystemPath.
    return win::ToSystemPath(file);
}

// The tutoring section's frame that lists the choice, when it is a page of
// the service: the local file names are told to nobody else.
struct ChoiceFrame {
    CefRefPtr<CefBrowser> browser;
    std::string frame_id;
};

// Succeeds only when the client, the tutoring section's browser and its "contentFrame" frame all
// exist, the frame is valid and its URL has the service root's origin. The frame's numeric
// identifier is kept as text for the script call.
bool FindChoiceFrame(WebClient* client, ChoiceFrame* found) {
    if (!client) {
        return false;
    }
    CefRefPtr<CefBrowser> browser = client->Sections().BrowserOf(kSectionMsct);
    if (!browser) {
        return false;
    }
    CefRefPtr<CefFrame> frame = browser->GetFrame(CefString("contentFrame"));
    if (!frame || !frame->IsValid() ||
        !IsServiceOrigin(frame->GetURL().ToString(), mirel::ServiceRoot())) {
        return false;
    }
    found->browser = browser;
    found->frame_id = std::to_string(frame->GetIdentifier());
    return true;
}

// The UTF-8 value is decoded to wide text for the log line.
void LogRefused(const wchar_t* what, const std::string& value) {
    LogError(GetLogger(L"MirelDesk"), L"upload: %ls refused: %ls", what,
             win::utf8::Decode(value).c_str());
}

}  // namespace

win::HWND UploadPages::MainWindow() const {
    // Without a client there is no owner window for the dialogs and prompts.
    return client_ ? client_->MainWindow() : nullptr;
}

void UploadPages::Select(UploadFileKind kind, const std::string& page_name) {
    // The dialog comes first, so a bad page name is only refused after the user has chosen a file.
    const std::string path = ChooseFile(turns_, MainWindow(), kind);
    if (path.empty()) {
        return;
    }
    // The page's name becomes a name inside the zip and on the service.
    if (!IsPlainUploadName(page_name)) {
        LogRefused(L"the page's file name", page_name);
        ShowPromptInTurn(turns_, MainWindow(), kBadPageName, kWarningPicture);
        return;
    }
    // The check also receives the exercises already kept, not only the new path.
    const ChosenFileCheck check = CheckChosenFile(kind, path, choice_.Exercises());
    if (check != ChosenFileCheck::kAccepted) {
        ShowRefusal(turns_, MainWindow(), kind, check);
        return;
    }
    // The zip name is the page name plus the chosen file's extension. An exercise or courseware
    // also gets kDocumentSuffix, a video does not.
    std::string zip_name = page_name + ExtensionOf(path);
    if (kind != UploadFileKind::kVideo) {
        zip_name += kDocumentSuffix;
    }
    ChoiceFrame frame;
    // Without a service page to tell, the choice is dropped without a prompt and nothing is kept.
    if (!FindChoiceFrame(client_.get(), &frame)) {
        return;
    }
    const std::string file_name = FileNameOf(path);
    // For an exercise the choice is added first, so that its key can go to the page, which hands
    // it back in "removeExerciseFile". The number before the arguments is how many strings follow.
    switch (kind) {
        case UploadFileKind::kVideo:
            SendJsInvoke2(frame.browser, "addVedioFile", 3, frame.frame_id.c_str(),
                          file_name.c_str(), zip_name.c_str());
            choice_.SetVideo(path, zip_name);
            break;
        case UploadFileKind::kExercise: {
            const int key = choice_.AddExercise(path, zip_name);
            SendJsInvoke2(frame.browser, "addExerciseFile", 4, frame.frame_id.c_str(),
                          file_name.c_str(), zip_name.c_str(), std::to_string(key).c_str());
            break;
        }
        case UploadFileKind::kCourseware:
            SendJsInvoke2(frame.browser, "addCourseware", 3, frame.frame_id.c_str(),
                          file_name.c_str(), zip_name.c_str());
            choice_.SetCourseware(path, zip_name);
            break;
    }
}

// Both page values are checked before the item is written, so a refusal leaves the item untouched.
// An id of 0 or below gets the id prompt even when the folder is bad as well.
bool UploadPages::BuildItem(int id, const std::wstring& title, const std::wstring& description,
                            const std::wstring& folder, bool micro_course, UploadPackItem* item) {
    const std::string remote = win::utf8::Encode(folder);
    if (id <= 0 || !IsSafeRemoteFolder(remote)) {
        LogRefused(L"the submission's id or folder", std::to_string(id) + " " + remote);
        ShowPromptInTurn(turns_, MainWindow(), id <= 0 ? kBadSubmissionId : kBadRemoteFolder,
                         kWarningPicture);
        return false;
    }
    item->serviceId = std::to_string(id);
    // The local zip path depends on the id and on whether this is a micro-course.
    item->localZipPath = UploadLocalZipPath(id, micro_course);
    item->ftpName = UploadFtpName(remote, id);
    item->title = win::utf8::Encode(title);
    item->description = win::utf8::Encode(description);
    item->microCourse = micro_course;
    // The zip's parent folder, cut at the last '/', is created now so the packing can write into
    // it.
    const std::string::size_type slash = item->localZipPath.rfind('/');
    CreateFolderPath(win::FromSystemPath(item->localZipPath.substr(0, slash)));
    return true;
}

void UploadPages::PostToUploadWindow(std::unique_ptr<UploadPackItem> item) {
    // The window getter is asked at each post, so it finds the window even when it came after
    // construction. Without a window, the item is destroyed when this function returns.
    if (const win::HWND window = upload_window_ ? upload_window_() : nullptr) {
        PostPayload(window, WM_MRDK_UPLOAD_ITEM_ADDED, std::move(item));
    }
}

void UploadPages::SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                              const std::wstring& folder) {
    // Only the micro-course checks reachability; SubmitCourseware skips this step.
    if (!mirel::IsUrlHostReachable(mirel::ServiceRoot().c_str())) {
        ShowPromptInTurn(turns_, MainWindow(), kNoNetwork);
        return;
    }
    auto item = std::make_unique<UploadPackItem>();
    if (!BuildItem(id, title, description, folder, true, item.get())) {
        return;
    }
    // The choice is cleared after the hand-over, even when no window took the item. It is kept
    // only when BuildItem refused.
    item->files = choice_.VideoFiles();
    PostToUploadWindow(std::move(item));
    choice_.ClearVideo();
}

void UploadPages::SubmitCourseware(int id, const std::wstring& title,
                                   const std::wstring& description, const std::wstring& folder) {
    auto item = std::make_unique<UploadPackItem>();
    if (!BuildItem(id, title, description, folder, false, item.get())) {
        return;
    }
    // Courseware is packed with micro_course false, which changes its local zip path in BuildItem.
    item->files = choice_.CoursewareFiles();
    PostToUploadWindow(std::move(item));
    choice_.ClearCourseware();
}

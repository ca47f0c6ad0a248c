#pragma once

// The vocabulary of the main window's pages: the rows that
// WebClient::CreateBindingDelegates adds to the client's table, and what
// they ask of the main window. The rows convert the pages' arguments, keep
// what belongs to the browser side (the next page download, the spoken
// answer's texts, the skip-home choice, the error box, the payment page)
// and hand the rest to the main window through PageBindingTarget, which the
// main window installs in the client (WebClient::m_PageTarget) while it
// lives. Without it those rows do nothing of the main window's part.

#include <functional>
#include <string>

#include "desk/browser/page_messages.h"
#include "platform/win/ui/types.h"

// The transfer code's helpers of the pages' file choices, uploads and
// downloads ("selectVedio", "selectExercise", "removeExerciseFile",
// "submitAddVedio", "cancelAddVedio", "selectCourseware",
// "submitAddCourseware", "downloadObject"): texts as the pages sent them
// (UTF-8), or wide where the upload item and the download take them. The
// main window's transfer collaborator offers them.
class PageTransferHelpers {
public:
    virtual void SelectVideoFile(const std::string& page) = 0;
    virtual void SelectExerciseFile(const std::string& page) = 0;
    virtual void RemoveExerciseFile(int key) = 0;
    virtual void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                             const std::wstring& folder) = 0;
    virtual void CancelAddVideo() = 0;
    virtual void SelectCoursewareFile(const std::string& page) = 0;
    virtual void SubmitCourseware(int id, const std::wstring& title,
                                  const std::wstring& description, const std::wstring& folder) = 0;
    virtual void DownloadObject(const std::wstring& url, const std::wstring& name) = 0;

protected:
    ~PageTransferHelpers() = default;
};

// What the pages' messages ask of the main window. The main window does the
// work of its own and hands what later parts of the program own (transfers,
// the recorder, the message pop-ups, the video pop-up, the region store) to
// its collaborators. A message the target does not take does nothing: the
// browser side's own tests implement only what they watch.
//
// A new message is the row of the feature that does its work, routed
// through the main window (desk/shell/message_routes.h, FeatureRows below),
// never a new method here.
class PageBindingTarget {
public:
    // "Message.CTBJ": a running recording is stopped and the analog input
    // line, when muted or silent, switched back on.
    virtual void StopVoiceRecording() {}

    // "uploadManager": the upload window shown.
    virtual void ShowUploadManager() {}
    // The transfer code's page helpers; none while that code is not there.
    virtual PageTransferHelpers* TransferHelpers() { return nullptr; }

    // Called on a later turn of the main window's loop (PostPageCall):
    // "ClientRenderer.RecordStart", a section page's record button was
    // pressed: the spoken answer is recorded.
    virtual void StartVoiceRecording() {}
    // "playVideo", the video pop-up on the title and address.
    virtual void PlayVideo(const std::wstring&, const std::wstring&) {}
    // "mxOnclickIntroduction": the famous-school page's introduction was
    // opened.
    virtual void MarkIntroductionOpened() {}
    // "mxSchoolPaper": the path of the school papers' page (UTF-8, whole).
    virtual void SetSchoolPaperText(const std::string&) {}
    // "grzxReturnUrl": the personal centre opens, and the address it hands
    // over (UTF-8, whole) is kept for the control clicks.
    virtual void SetReturnUrl(const std::string&) {}

    // The rows the program's features registered with the main window
    // (desk/shell/message_routes.h), which the client consults after its
    // own; they go with the target.
    virtual const PageMessageTable* FeatureRows() const { return nullptr; }

protected:
    ~PageBindingTarget() = default;
};

// A call of the target that runs on a later turn of the main window's loop,
// as its window message WM_MRDK_PAGE_CALL, never inside the engine's call
// that brought the page's message.
using PageCall = std::function<void(PageBindingTarget&)>;

// Posts the call to the main window; the message carries the key of a
// payload this process handed over (posted_payload.h), never an address.
// False when there is no window to post to (the call is dropped).
bool PostPageCall(win::HWND main_window, PageCall call);

// The main window's side of WM_MRDK_PAGE_CALL: runs the call handed over
// under the key with the target. A number this process did not hand over
// (another program's post, a key taken before) finds nothing; false then.
bool RunPostedPageCall(win::WPARAM key, PageBindingTarget& target);

namespace binding_ {

// Adds the rows of the main window's pages to the table.
void AddBindingRows(PageMessageTable& delegates);

}  // namespace binding_

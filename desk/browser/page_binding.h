#pragma once

// The vocabulary of the main window's pages: the rows that
// WebClient::CreateBindingDelegates adds to the client's table, and what
// they ask of the main window. The rows convert the pages' arguments, keep
// what belongs to the browser side (the next page download, the spoken
// answer's texts, the skip-home choice, the error box, the payment page)
// and hand the rest to the main window through PageBindingTarget, which the
// main window installs in the client (WebClient::m_PageTarget) while it
// lives. Without it those rows do nothing of the main window's part.

#include <memory>
#include <string>

#include "desk/browser/page_messages.h"
#include "platform/win/ui/types.h"

// The thirteen values of "login" in their order, as the page sent them (texts in UTF-8;
// missing values empty or 0). The subject is read only for a teacher (type
// not 1), the grade only for a student (type 1).
struct PageLoginFields {
    int mid = 0;
    int type = 0;
    std::string photoPath;
    std::string subject;
    std::string grade;
    std::string nickname;
    std::string loginName;
    std::string school;
    int province = 0;
    std::string phone;
    std::string extra;
    int education = 0;
    int level = 0;
};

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
// its collaborators.
class PageBindingTarget {
public:
    // "login": the section browsers are reset and the member signed in as
    // the page reports (mid 0: the page's sign-in failed).
    virtual void SignInFromPage(const PageLoginFields& login) = 0;
    // "logout": the main window's own sign-out sequence.
    virtual void Logout() = 0;

    // "upgrzxinfo": the personal centre changed the member's profile.
    virtual void UpdateUserPicture(const std::wstring& url) = 0;
    virtual void SetUserSchoolGrade(const std::wstring& school, const std::wstring& grade) = 0;
    virtual void SetTeacherSchoolSubject(const std::wstring& school,
                                         const std::wstring& subjects) = 0;
    virtual void SetChangeCount(const std::wstring& text) = 0;
    virtual void SetUserPhone(const std::string& phone) = 0;
    virtual void SetUserExtra(const std::string& extra) = 0;

    // "Message.CTBJ": a running recording is stopped and the analog input
    // line, when muted or silent, switched back on.
    virtual void StopVoiceRecording() = 0;
    // "playVideo": the title and address the video pop-up opens with.
    virtual void SetVideoRequest(const std::wstring& title, const std::wstring& url) = 0;

    // "uploadManager": the upload window shown.
    virtual void ShowUploadManager() = 0;
    // The transfer code's page helpers; none while that code is not there.
    virtual PageTransferHelpers* TransferHelpers() = 0;

protected:
    ~PageBindingTarget() = default;
};

// "mxSchoolPaper" and "grzxReturnUrl" hand their whole text (UTF-8, of any
// length) to the main window as a payload of the post (posted_payload.h);
// the receiver owns it from the post on and takes it with TakePostedText,
// which finds nothing for a number this process did not hand over.
std::unique_ptr<std::string> TakePostedText(win::WPARAM wparam);

namespace binding_ {

// Adds the rows of the main window's pages to the table.
void AddBindingRows(PageMessageTable& delegates);

}  // namespace binding_

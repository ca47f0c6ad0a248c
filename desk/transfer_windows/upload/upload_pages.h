#pragma once

// The tutoring section's page messages about uploads: the user chooses a
// micro-course video, its exercise documents or a courseware document
// through the desktop's open dialog; a chosen file is checked, told to the
// page (the section browser's frame "contentFrame", only when it is a page
// of the service) and kept; a submission becomes an UploadPackItem posted
// to the upload window, which owns it from then on. Everything runs on the
// UI thread, as the page messages do.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "desk/browser/web_client.h"
#include "desk/transfer_windows/upload/upload_choice.h"
#include "platform/win/ui/types.h"

class ModalTurns;
struct UploadPackItem;

class UploadPages {
public:
    // The main window's browser client: its window owns the dialogs and
    // prompts, and its tutoring section's page hears the choice (null:
    // no owner, and nobody is told).
    void SetMainClient(CefRefPtr<WebClient> client) { client_ = client; }
    // `turns` (borrowed, outlives this object) is where the dialogs and
    // prompts take their turn beside the program's other modal windows;
    // `upload_window` gives the upload window that takes the submissions
    // (null while there is none).
    explicit UploadPages(ModalTurns& turns, std::function<win::HWND()> upload_window = {})
        : turns_(turns), upload_window_(std::move(upload_window)) {}

    // "selectVedio", "selectExercise", "selectCourseware": the dialog, the
    // checks (a refusal is told in a prompt), the page told, the choice kept.
    // `page_name`: what the page calls the file (UTF-8).
    void Select(UploadFileKind kind, const std::string& page_name);
    // "removeExerciseFile".
    void RemoveExercise(int key) { choice_.RemoveExercise(key); }
    // "cancelAddVedio": the micro-course's choice goes, the courseware's stays.
    void CancelVideo() { choice_.ClearVideo(); }
    // "submitAddVedio" and "submitAddCourseware". The micro-course first
    // needs the service to be reachable. A service id that is not positive
    // or a remote folder that is not plain is refused with a prompt and the
    // choice stays. Without an upload window nothing is posted.
    void SubmitVideo(int id, const std::wstring& title, const std::wstring& description,
                     const std::wstring& folder);
    void SubmitCourseware(int id, const std::wstring& title, const std::wstring& description,
                          const std::wstring& folder);

    const UploadChoice& Choice() const { return choice_; }

private:
    // The checked submission as an item; false (with the prompt shown) when
    // the page's id or folder is refused.
    bool BuildItem(int id, const std::wstring& title, const std::wstring& description,
                   const std::wstring& folder, bool micro_course, UploadPackItem* item);

    win::HWND MainWindow() const;

    // The upload window takes the item; without one it is dropped.
    void PostToUploadWindow(std::unique_ptr<UploadPackItem> item);

    ModalTurns& turns_;
    std::function<win::HWND()> upload_window_;
    UploadChoice choice_;
    CefRefPtr<WebClient> client_;
};

#pragma once

// The download manager on its real skins in a headless window, over the
// transfer tests' real downloads (the task list, the store and Grablet
// against the local test service). The modal question and prompt are
// answered as a person would, by clicking.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desk/transfer/download_task.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "desk/transfer_windows/download/download_manager.h"
#include "desk/transfer_windows/download/transfer_windows.h"
#include "desk/ui/modal_turn.h"

namespace download_test {

using transfer_test::MakeBytes;
using transfer_test::PathExists;
using transfer_test::ReadFile;
using transfer_test::WriteFile;

// A task of that name and address in the folder, its extension from the
// name, as a download route fills it.
DownloadTaskInfo NewTask(const std::string& name, const std::string& url, const std::string& dir);

// Pumps the UI thread's messages until pred() holds; false after 30 s.
bool PumpUntil(const std::function<bool()>& pred);

// The notices the downloads raise, each kept; raised on any thread.
class KeptNotices : public MessagePopups {
public:
    void HideMessagePopups() override {}
    void PushLocalNotice(int type, std::wstring text) override {
        std::lock_guard<std::mutex> guard(mutex_);
        notices_.emplace_back(type, std::move(text));
    }
    std::vector<std::pair<int, std::wstring>> Notices() {
        std::lock_guard<std::mutex> guard(mutex_);
        return notices_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, std::wstring>> notices_;
};

class DownloadWindowTest : public transfer_test::TransferTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Url(const std::string& name) const { return TransferTest::Url("/" + name); }
    void Serve(const std::string& name, const std::string& bytes);
    bool SetRule(const std::string& json) { return service_->SetRule(json); }
    size_t CountRequests(const std::string& path) { return service_->CountRequests(path); }
    // The requests' JSON text, for header checks.
    std::string Requests() { return service_->Requests(); }
    const std::string& Folder() const { return folder_; }

    // A task through the real creation of the download routes, into the
    // folder (the download folder when empty); its id.
    int StartTask(const std::string& name, const std::string& dir = "");
    // A download of the bytes (served under the name) that has finished.
    int FinishedTask(const std::string& name, const std::string& bytes,
                     const std::string& dir = "");
    // A record in the list as the loader makes it (no manager); an open
    // manager window is closed, to build its rows again when next shown.
    DownloadTaskInfo ListedTask(const std::string& name, double progress, int status, int64_t size);
    // The store's text.
    std::string Store();

    // Shows the manager and lets it lay out.
    DownloadManager& Manager();
    DuiLib::HWND ManagerWindow();
    // The named control of the task's row.
    DuiLib::CControlUI* RowControl(int id, const wchar_t* name);
    bool RowVisible(int id);
    void Click(DuiLib::CControlUI* control);
    void ClickRow(int id, const wchar_t* name) { Click(RowControl(id, name)); }

    // The next question is answered: confirmed or not, with the files or
    // not, once `meanwhile` has run while it shows.
    void AnswerQuestion(bool confirm, bool delete_files, std::function<void()> meanwhile = nullptr);
    // The next prompt is closed with its button; its text goes to *text.
    void AnswerPrompt(std::wstring* text);
    // The question's text as the dialog showed it, after AnswerQuestion.
    const std::wstring& Question() const { return question_; }

    // A fake desktop opener first on PATH that writes its arguments, one a
    // line, to the returned log, and ends with `exit_code`.
    std::string InstallFakeOpener(int exit_code = 0);

    // Closes the manager's window (its object stays), to build its rows
    // again when next shown.
    void CloseManagerWindow();

    std::wstring question_;
    // The owner of the download manager, as start-up builds it.
    ModalTurns turns_;
    KeptNotices notices_;
    DownloadTransferWindows transfers_{list_, turns_, &notices_};
};

}  // namespace download_test

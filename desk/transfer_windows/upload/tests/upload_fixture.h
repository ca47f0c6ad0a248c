#pragma once

// The upload manager on its real skins, over the real pipeline: packing
// into the user's temporary folder, a real FTP server (pyftpdlib) on a
// loopback address, and the test service's unzip and delete requests. A
// top-level window stands in for the main window and records what the
// upload window posts to it. Questions and prompts are answered as a person
// would, by clicking them.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desk/transfer/download_list.h"
#include "desk/transfer/upload/upload_types.h"
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/transfer_windows/upload/upload_transfer_windows.h"
#include "desk/ui/modal_turn.h"
#include "desk/ui/tests/window_driver.h"
#include "tests/support/ftp_server.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace upload_test {

// What the stand-in main window received, in order.
struct Posted {
    win::UINT msg;
    win::WPARAM wparam;
};
extern std::vector<Posted> g_main_posted;
size_t CountMainPosted(win::UINT msg);
win::HWND MakeMainStandIn();

// Pumps the UI thread until pred() holds; false after 60 s.
bool WaitFor(const std::function<bool()>& pred);

// The names inside a zip file (read back with Python's zipfile), sorted.
std::vector<std::string> ZipEntries(const std::string& zip);

// The FTP server, the settings that point the uploads at it and at the
// service, the skins and the user's folders. Shared by the window's tests
// and the pages' tests (which bring a service of their own).
class UploadEnvironment {
public:
    UploadEnvironment(const mirel::test::TestHome& home, const std::string& service_root,
                      long long cut_after = 0);
    ~UploadEnvironment();

    mirel::test::FtpTestServer& Ftp() { return *ftp_; }
    std::string Store() const;  // the upload store's text
    std::string StorePath() const;
    // A chosen file of the user's, with these bytes.
    std::string MakeFile(const std::string& name, const std::string& bytes);

    // The next prompt is closed with its button; its text goes to *text.
    void AnswerPrompt(std::wstring* text);
    // The next delete question: confirmed or not.
    void AnswerQuestion(bool confirm);
    bool AllAnswered() const { return answers_.Empty(); }

private:
    const mirel::test::TestHome& home_;
    std::unique_ptr<mirel::test::FtpTestServer> ftp_;
    window_test::ModalAnswers answers_;
};

// A new item as a page's submission makes it.
std::unique_ptr<UploadPackItem> NewItem(int id, bool micro, const std::string& folder,
                                        std::map<std::string, std::string> files);

// The notices as far as the upload window reaches them: each notice kept.
class KeptNotices : public MessagePopups {
public:
    void HideMessagePopups() override {}
    void PushLocalNotice(int type, std::wstring text) override {
        notices.emplace_back(type, std::move(text));
    }
    std::vector<std::pair<int, std::wstring>> notices;
};

class UploadWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window, made (hidden) as at the first sign-in.
    UploadManager& Manager();
    DuiLib::HWND Window() { return Manager().GetHWND(); }
    // Posts a submission as the pages do; the key its row gets.
    int Submit(std::unique_ptr<UploadPackItem> item);
    const UploadRow* Row(int key);
    int StateOf(int key);
    DuiLib::CControlUI* Control(int key, const wchar_t* name);
    bool Shows(int key, const wchar_t* name);
    std::wstring Information(int key);
    void Click(int key, const wchar_t* name);

    long long cut_after_ = 0;  // the FTP server cuts the first upload there
    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    std::unique_ptr<UploadEnvironment> env_;
    win::HWND main_ = nullptr;
    int next_key_ = 0;
    KeptNotices notices_;
    // The owner of the upload window, as start-up builds it.
    DownloadList downloads_;
    ModalTurns turns_;
    TransferWindowsWithUploads transfers_{downloads_, turns_, &notices_};
};

}  // namespace upload_test

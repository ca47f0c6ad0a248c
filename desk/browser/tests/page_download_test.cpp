// "downloadObject" of a page after "Dialog1": the address is checked and
// followed by the same reading, so a download the check takes for the
// service's is fetched from the service and from nowhere else. The service
// and a stranger both listen on port 80 (where Grablet connects) of
// loopback addresses of their own, each answering every path with its own
// bytes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "desk/browser/page_download.h"
#include "desk/browser/page_transfer.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer_windows/download/tests/prompt_windows_fixture.h"
#include "desk/ui/modal_turn.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::MakeBytes;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

// Each test asks for a download the way a page does and checks where its bytes came from. Two
// loopback servers answer every path, each with a file of its own, so the content and size of a
// finished download show which server answered.
class PageDownloadTest : public ::testing::Test {
protected:
    // The order matters: the UI is set up first, then the download list's file, the target folder,
    // and one served folder per server. The stranger is handed the service's host and, as its
    // failure message says, needs a second loopback address, so the two never share one.
    void SetUp() override {
        ASSERT_TRUE(win::InitUi());
        list_.SetPath(win::FromSystemPath(home_.DataHome() + "/DownLoad.xml"));
        folder_ = home_.Tmp() + "/dl/";
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        for (const char* name : {"/service", "/stranger"}) {
            ASSERT_EQ(mkdir((home_.Tmp() + name).c_str(), 0755), 0);
        }
        WriteFile(home_.Tmp() + "/service/paper.mr", ours_);
        WriteFile(home_.Tmp() + "/stranger/evil.bin", theirs_);
        service_ = mirel::test::ServeOnPort80(home_.Tmp() + "/service");
        ASSERT_TRUE(service_) << "no loopback address with a free port 80";
        stranger_ = mirel::test::ServeOnPort80(home_.Tmp() + "/stranger", service_->Host());
        ASSERT_TRUE(stranger_) << "no second loopback address with a free port 80";
        ASSERT_TRUE(service_->SetRule(R"({"path": "/*", "file": "paper.mr"})"));
        ASSERT_TRUE(stranger_->SetRule(R"({"path": "/*", "file": "evil.bin"})"));
        // Points the service root at the service's own host, so only that host counts as the
        // service's. TearDown unsets it again.
        setenv("MIREL_SERVICE_ROOT", ("http://" + service_->Host()).c_str(), 1);
        // The host borrows pointers to fixture members; it is declared last, so it is destroyed
        // before what it points at.
        host_.user_folder = win::FromSystemPath(folder_);
        host_.list = &list_;
        host_.prompter = &prompts_;
    }
    void TearDown() override {
        // Copy gives a snapshot, so cancelling cannot disturb the loop. Only tasks that still hold
        // a manager are cancelled, so no transfer runs on into the next test.
        for (const DownloadTaskInfo& task : list_.Copy()) {
            if (task.manager) {
                task.manager->cancelDownload();
            }
        }
        unsetenv("MIREL_SERVICE_ROOT");
    }

    // "Dialog1" as a page sends it, then "downloadObject" with the address.
    void PageAsks(const std::string& url) {
        const PageDownloadPlan plan{win::FromSystemPath(folder_), L"试卷", L"paper.mr"};
        DownloadObject(host_, plan, win::FromSystemPath(url), L"paper.mr", nullptr);
    }

    // The one task's state once it has ended, or what it stands at after
    // the wait.
    DownloadTaskInfo Ended() {
        // An empty list counts as not ended. Only the first task is read, which is why a test
        // clears the list before each request.
        auto ended = [this] {
            std::vector<DownloadTaskInfo> tasks = list_.Copy();
            return !tasks.empty() && tasks.front().status != kDownloadStarted &&
                   tasks.front().status != kDownloadRunning;
        };
        win::PumpUntil(ended, 30000);
        std::vector<DownloadTaskInfo> tasks = list_.Copy();
        // If no task was ever added, a default task comes back, and the caller's status check
        // fails instead of reading a missing element.
        return tasks.empty() ? DownloadTaskInfo() : tasks.front();
    }

    mirel::test::TestHome home_;
    // The sizes differ, 92160 bytes against 71680, so the size check alone already tells the two
    // servers apart.
    const std::string ours_ = MakeBytes(90 * 1024, 11);
    const std::string theirs_ = MakeBytes(70 * 1024, 12);
    std::unique_ptr<mirel::test::TestService> service_;
    std::unique_ptr<mirel::test::TestService> stranger_;
    std::string folder_;
    DownloadList list_;
    ModalTurns turns_;
    DownloadPromptWindows prompts_{turns_};
    DownloadHost host_;
};

TEST_F(PageDownloadTest, APreparedDownloadComesFromTheServiceWhateverTheAddressCarries) {
    const std::string s = service_->Host();
    const std::string o = stranger_->Host();
    // Every address keeps the service's host (mixed-case scheme, an explicit :80) and carries the
    // stranger's address only in its query, path or fragment. All three must finish with the
    // service's bytes.
    const std::vector<std::string> taken = {
        "HTTP://" + s + "/service/mxhj/mxhj/resource?x=http://" + o + "/evil.bin",
        "http://" + s + "/service/mxhj/mxhj/resource/http://" + o + "/evil.bin",
        "hTtP://" + s + ":80/service/mxhj/mxhj/resource?id=1#http://" + o + "/",
    };
    for (const std::string& url : taken) {
        SCOPED_TRACE(url);
        list_.Clear();
        PageAsks(url);
        const DownloadTaskInfo task = Ended();
        ASSERT_EQ(task.status, kDownloadFinished);
        EXPECT_EQ(task.size, ours_.size());
        EXPECT_TRUE(ReadFile(task.FullPath()) == ours_) << "not the service's bytes";
        // Deletes the file, so the next address starts with no file of that name in the folder.
        unlink(task.FullPath().c_str());
    }
    // The stranger's request log is checked once, after all three addresses, and must show no
    // request at all.
    EXPECT_EQ(stranger_->Requests(), "[]") << "the stranger was reached";
}

TEST_F(PageDownloadTest, AnAddressOfAnotherHostStartsNothing) {
    const std::string s = service_->Host();
    const std::string o = stranger_->Host();
    // Here the real host is the stranger's, or the service's name sits in userinfo, behind a
    // backslash, after a leading space, or only in a query. None of these may add a task.
    for (const std::string& url : {
             "http://" + o + "/service/mxhj/mxhj/resource?x=http://" + s + "/",
             "http://" + s + "@" + o + "/service/mxhj/mxhj/resource",
             "http://" + o + "\\@" + s + "/service/mxhj/mxhj/resource",
             " http://" + s + "/service/mxhj/mxhj/resource",
             "http://" + o + "/?u=http://" + s + "/service/mxhj/mxhj/resource",
         }) {
        PageAsks(url);
        EXPECT_EQ(list_.Count(), 0u) << url;
    }
    // Pumping gives any request that started late time to reach a server before both logs are
    // read.
    win::PumpMessages(200);
    EXPECT_EQ(stranger_->Requests(), "[]");
    EXPECT_EQ(service_->Requests(), "[]");
}

}  // namespace

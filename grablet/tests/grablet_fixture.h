#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "grablet/grbDownLoadManager.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace grablet_test {

// GBK texts of the reports.
extern const char kCreateTaskFailed[];  // 创建任务失败
extern const char kDownloadFailed[];    // 下载失败

// A copy of one callbackParam, taken during the callback.
struct Report {
    std::string message;
    std::string reserved1;
    std::string reserved2;
    uint32_t total = 0;
    int percent = 0;
    int id = 0;
    int speed = 0;
    std::string extension;

    bool Ends() const { return !message.empty() || percent >= 100; }
};

// Every report of the process, by task id. The callback also notes when two
// reports of one task overlap.
class ReportLog {
public:
    static ReportLog& Get();
    std::vector<Report> For(int id);
    // Waits until the task has made `count` ending reports (a failure, or 100
    // with an empty message); the last of them in *last.
    bool WaitForEnds(int id, size_t count, Report* last = nullptr);
    bool Overlapped(int id);

private:
    friend void RecordReport(callbackParam* param);
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::vector<Report>> reports_;
    std::map<int, int> inside_;
    std::map<int, bool> overlapped_;
};

// The DownLoadCallBack of every test.
void RecordReport(callbackParam* param);

struct CapturedRequest {
    std::string method;
    std::string target;  // the request target, byte for byte
    std::map<std::string, std::string> headers;

    // The value of a header field; "<absent>" without one.
    std::string Header(const std::string& name) const;
};

// The requests of the test service's JSON list of them.
std::vector<CapturedRequest> ParseRequests(const std::string& text);

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

using mirel::test::MakeBytes;

// A download folder, a served folder and the test service on port 80 of a
// loopback address of this test's own.
class GrabletTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string Url(const std::string& name) const;
    // Puts a file under the served root.
    void Serve(const std::string& name, const std::string& bytes);
    // folder of downloads, ending with "/"
    std::string Folder() const { return folder_; }
    std::string FinalPath(const std::string& name) const { return folder_ + name; }
    std::string TempPath(const std::string& name) const { return folder_ + name + ".temp"; }
    // The caller's steps before a start: manager, callback, id, empty ".temp".
    std::unique_ptr<grbDownLoadManager> NewTask(int id, const std::string& name,
                                                bool empty_temp = true);
    // NewTask, then CreateDownLoadTask(url of name, folder, name, true).
    std::unique_ptr<grbDownLoadManager> Start(int id, const std::string& name);
    bool SetRule(const std::string& json) { return service_->SetRule(json); }
    std::vector<CapturedRequest> Requests() { return ParseRequests(service_->Requests()); }
    // Polls until the task has started receiving.
    bool WaitForReceiving(grbDownLoadManager& task);
    // Start(id, name) against a server that sends stall_after bytes of the
    // probe's and of the ranged request's reply, then stays silent for
    // stall_seconds before the rest; returns once the task receives, null
    // when it never does.
    std::unique_ptr<grbDownLoadManager> StartStalled(int id, const std::string& name,
                                                     size_t stall_after, double stall_seconds);
    const std::string& Host() const { return host_; }

    mirel::test::TestHome home_;
    std::string root_;
    std::string folder_;
    std::string host_;
    std::unique_ptr<mirel::test::TestService> service_;
};

// Waits until pred() holds, polling; false after the limit.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace grablet_test

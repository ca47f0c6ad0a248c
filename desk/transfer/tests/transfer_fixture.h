#pragma once

// Real downloads for the transfer tests: the local test service on port 80
// of a loopback address of this test's own (Grablet speaks to port 80
// only), serving files the test makes, a download folder, and the store in
// the test's data folder.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "desk/transfer/download_list.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace transfer_test {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

using mirel::test::MakeBytes;

// How many names in the folder end with `tail`.
inline size_t FilesEndingIn(const std::string& folder, const std::string& tail) {
    size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            count += name.size() > tail.size() &&
                     name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        }
        closedir(dir);
    }
    return count;
}

// How often `needle` is in `text`.
inline size_t CountOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// How often `text` is in the log file (UTF-16LE, as the program writes it).
inline size_t LogCount(const std::string& log_file, const std::wstring& text) {
    return CountOf(ReadFile(log_file), win::WideToUtf16Le(text));
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::InitUi());
        list_.Clear();
        list_.SetManagerWindow(nullptr);
        root_ = home_.Tmp() + "/served";
        folder_ = home_.Tmp() + "/dl/";
        mkdir(root_.c_str(), 0755);
        mkdir(folder_.c_str(), 0755);
        store_ = home_.DataHome() + "/Mirel/config/DownLoad.xml";
        list_.SetPath(win::FromSystemPath(store_));
        service_ =
            std::make_unique<mirel::test::TestService>(mirel::test::TestService::Options::Serving(
                root_, mirel::test::UniqueLoopbackAddress(), 80));
        ASSERT_TRUE(service_->Running());
    }
    void TearDown() override {
        // Nothing runs on into the next test's files.
        DownloadListGuard guard(list_.Lock());
        for (size_t i = 0; i < list_.Count(); ++i) {
            DownloadTaskInfo& task = list_.At(i);
            if (task.manager) {
                task.manager->cancelDownload();
            }
        }
    }

    // A served file of `size` bytes; returns its bytes.
    std::string Serve(const std::string& name, size_t size, uint32_t seed = 1) {
        std::string bytes = MakeBytes(size, seed);
        WriteFile(root_ + "/" + name, bytes);
        return bytes;
    }
    // Grablet takes addresses without a port.
    std::string Url(const std::string& path) const { return "http://" + service_->Host() + path; }
    // The entry of the id, copied under the lock.
    DownloadTaskInfo Entry(int id) {
        DownloadListGuard guard(list_.Lock());
        int index = list_.FindIndexById(id);
        return index < 0 ? DownloadTaskInfo() : list_.At(static_cast<size_t>(index));
    }
    bool WaitForStatus(int id, int status, int timeout_ms = 60000) {
        return win::PumpUntil([&] { return Entry(id).status == status; }, timeout_ms);
    }
    // The program's log.
    std::string LogFile() const {
        return home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log";
    }

    // The page bounds read the test's clock, which moves only when the test
    // says (Skip), so no test waits a whole span.
    void UseTestClock() {
        const auto start = std::chrono::steady_clock::now();
        const PageClock clock = [this, start] {
            return start + std::chrono::milliseconds(clock_ms_.load());
        };
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetClock(clock);
        list_.PageAdds().SetClock(clock);
    }
    template <typename Duration>
    void Skip(Duration span) {
        clock_ms_ += std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    }

    mirel::test::TestHome home_;
    std::string root_;
    std::string folder_;
    std::string store_;
    std::unique_ptr<mirel::test::TestService> service_;
    std::atomic<long long> clock_ms_{0};
    // Last: it stops and joins its tasks' runs while the service still
    // answers and the folders are still there.
    DownloadList list_;
};

}  // namespace transfer_test

// Grablet's reports and the task sequences: which reports change a task or
// reach the download manager window, and real downloads from the test
// service that land byte for byte, pause and resume.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/record_fields.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/ui/window.h"

namespace transfer_test {
namespace {

const char kDownloadFailedGbk[] = "\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC";  // 下载失败

struct Received {
    win::UINT msg;
    DownloadTaskInfo task;
    win::LPARAM lparam;
};
std::vector<Received> g_received;

win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg == WM_MRDK_DOWNLOAD_ADDED || msg == WM_MRDK_DOWNLOAD_PROGRESS ||
        msg == WM_MRDK_DOWNLOAD_FINISHED) {
        std::unique_ptr<DownloadTaskInfo> task = TakePayload<DownloadTaskInfo>(wparam);
        EXPECT_TRUE(task) << "a report posted without its payload";
        if (task) {
            g_received.push_back({msg, *task, lparam});
        }
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A window standing in for the download manager window.
win::HWND MakeManagerWindow() {
    static bool registered = false;
    if (!registered) {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = L"TransferTestManager";
        registered = win::RegisterClassW(&wc) != 0;
    }
    return win::CreateWindowExW(0, L"TransferTestManager", L"manager", 0, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
}

class SequencesTest : public TransferTest {
protected:
    int AddEntry(int status) {
        DownloadTaskInfo task;
        task.name = "a.pdf";
        task.dir = folder_;
        task.extension = ".pdf";
        task.url = Url("/a.pdf");
        task.status = status;
        task.id = list_.NextId();
        list_.Insert(task);
        return task.id;
    }
    // A task of a served file into the download folder.
    DownloadTaskInfo Served(const std::string& served, const std::string& name) {
        DownloadTaskInfo task;
        task.name = name;
        task.dir = folder_;
        task.extension = name.substr(name.rfind('.'));
        task.url = Url("/" + served);
        return task;
    }
    void Report(int id, int percent, const std::string& message = "", int speed = 7) {
        callbackParam report;
        report.message = message;
        report.totalSize = 3000;
        report.percent = percent;
        report.id = id;
        report.speed = speed;
        report.extension = ".pdf";
        DownloadTaskCallback(&report, &list_);
    }
};

TEST_F(SequencesTest, WithoutTheWindowReportsOfRunningTasksAloneChangeTheEntryAndStore) {
    struct Case {
        const char* what;
        int status;
        int percent;
        std::string message;
        int status_after;
        double progress_after;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"started, progress", kDownloadStarted, 40, "", kDownloadStarted, 40, true},
        {"running, end", kDownloadRunning, 100, "", kDownloadFinished, 100, true},
        {"running, failure", kDownloadRunning, 30, kDownloadFailedGbk, kDownloadFailed, 0, false},
        {"paused", kDownloadPaused, 50, "", kDownloadPaused, 0, false},
        {"removed", kDownloadRemoved, 100, "", kDownloadRemoved, 0, false},
        {"finished", kDownloadFinished, 50, "", kDownloadFinished, 0, false},
        {"failed", kDownloadFailed, 50, "", kDownloadFailed, 0, false},
    };
    for (const Case& c : cases) {
        std::remove(store_.c_str());
        int id = AddEntry(c.status);
        Report(id, c.percent, c.message);
        // The report is queued for the store's worker; what it writes:
        FlushDownloadRecords(list_.Path());
        DownloadTaskInfo entry = Entry(id);
        EXPECT_EQ(entry.status, c.status_after) << c.what;
        EXPECT_EQ(entry.progress, c.progress_after) << c.what;
        EXPECT_EQ(PathExists(store_), c.stored) << c.what;
        if (c.stored) {
            EXPECT_EQ(entry.size, 3000) << c.what;
            EXPECT_NE(ReadFile(store_).find("进度=\"" + std::to_string(c.percent) + "\""),
                      std::string::npos)
                << c.what;
        }
        if (!c.message.empty()) {
            EXPECT_EQ(entry.message, "下载失败") << c.what;
        }
    }
    // A task that is not in the list: nothing happens.
    std::remove(store_.c_str());
    Report(list_.NextId(), 50);
    EXPECT_FALSE(PathExists(store_));
}

TEST_F(SequencesTest, WithTheWindowReportsOfRunningTasksArePostedAsCopies) {
    win::HWND window = MakeManagerWindow();
    ASSERT_TRUE(window);
    list_.SetManagerWindow(window);
    const int running = AddEntry(kDownloadRunning);
    const int paused = AddEntry(kDownloadPaused);
    g_received.clear();
    Report(running, 0);
    Report(running, 55);
    Report(paused, 60);
    Report(running, 100, "", 9);
    Report(running, 20, kDownloadFailedGbk);
    win::PumpUntil([] { return g_received.size() >= 3; }, 5000);
    win::PumpMessages(50);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].msg, WM_MRDK_DOWNLOAD_PROGRESS);
    EXPECT_EQ(g_received[0].task.progress, 55);
    EXPECT_EQ(g_received[0].task.status, kDownloadRunning);
    EXPECT_EQ(g_received[0].task.name, "a.pdf");
    EXPECT_EQ(g_received[0].task.size, 3000);
    EXPECT_EQ(g_received[1].msg, WM_MRDK_DOWNLOAD_FINISHED);
    EXPECT_EQ(g_received[1].lparam, 9);
    EXPECT_EQ(g_received[2].msg, WM_MRDK_DOWNLOAD_FINISHED);
    EXPECT_EQ(g_received[2].task.message, "下载失败");
    EXPECT_EQ(g_received[2].lparam, 0);
    EXPECT_FALSE(PathExists(store_)) << "the window keeps the store";
    list_.SetManagerWindow(nullptr);
    win::DestroyWindow(window);
}

// The window's copy of a report is the entry whole but for what the run
// reports, so every field of the record reaches the rows.
TEST_F(SequencesTest, AReportsCopyIsTheEntryWithWhatTheRunReported) {
    win::HWND window = MakeManagerWindow();
    ASSERT_TRUE(window);
    list_.SetManagerWindow(window);
    DownloadTaskInfo entry;
    entry.name = "every.pdf";
    entry.dir = folder_;
    FillStoredFields(&entry, 1);
    entry.status = kDownloadRunning;
    entry.id = list_.NextId();
    list_.Insert(entry);
    g_received.clear();
    Report(entry.id, 50);
    win::PumpUntil([] { return !g_received.empty(); }, 5000);
    ASSERT_EQ(g_received.size(), 1u);
    const DownloadTaskInfo& copy = g_received[0].task;
    DownloadTaskInfo expected = entry;
    expected.progress = 50;
    expected.size = 3000;
    expected.extension = ".pdf";  // as Grablet reads the name
    expected.timeText = copy.timeText;
    ExpectSameFields(expected, copy);
    EXPECT_NE(copy.timeText, entry.timeText);
    EXPECT_EQ(copy.timeText.size(), GetNowTimeString().size()) << "the time of the report";
    EXPECT_EQ(copy.id, entry.id);
    EXPECT_EQ(copy.speed, 7);
    EXPECT_EQ(copy.message, "");
    EXPECT_EQ(copy.manager, nullptr);
    list_.SetManagerWindow(nullptr);
    win::DestroyWindow(window);
}

TEST_F(SequencesTest, TasksLandByteForByteAndTheStoreHoldsThem) {
    const std::string bytes = Serve("paper.pdf", 700 * 1024, 3);
    const std::string other = Serve("other.doc", 300 * 1024, 4);
    DownloadTaskInfo task = Served("paper.pdf", "paper.pdf");
    int id = -1;
    ASSERT_EQ(CreateDownloadTask(list_, task, &id), TaskCreation::kStarted);
    EXPECT_EQ(list_.Copy().front().id, id);
    ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "paper.pdf") == bytes);
    const std::string store = ReadFile(store_);
    EXPECT_NE(store.find("文件名=\"paper.pdf\" 文件路径=\"" + folder_ +
                         "\" 后缀名=\".pdf\" 进度=\"100\" 状态=\"0\""),
              std::string::npos)
        << store;
    EXPECT_NE(store.find("大小=\"" + std::to_string(bytes.size()) + "\""), std::string::npos);

    // With the window: the new task is announced and its end posted.
    win::HWND window = MakeManagerWindow();
    list_.SetManagerWindow(window);
    g_received.clear();
    task = Served("other.doc", "其他.doc");
    int second = -1;
    ASSERT_EQ(CreateDownloadTask(list_, task, &second), TaskCreation::kStarted);
    EXPECT_NE(second, id);
    ASSERT_TRUE(win::PumpUntil(
        [&] { return !g_received.empty() && g_received.back().msg == WM_MRDK_DOWNLOAD_FINISHED; },
        60000));
    EXPECT_EQ(g_received.front().msg, WM_MRDK_DOWNLOAD_ADDED);
    EXPECT_EQ(g_received.front().task.status, kDownloadStarted);
    EXPECT_EQ(g_received.front().task.id, second);
    EXPECT_EQ(g_received.back().task.message, "");
    EXPECT_TRUE(ReadFile(folder_ + "其他.doc") == other);
    list_.SetManagerWindow(nullptr);
    win::DestroyWindow(window);
}

// A finished download whose last store write was lost (a slow disk at the
// end) is listed finished at the next start: its file carries its task's
// mark, whether the record knew its size or not. The same bytes at another
// unfinished record's name, without the mark, are the user's copy: that
// record stays unfinished.
TEST_F(SequencesTest, AtTheNextStartOnlyATasksOwnFileIsTakenAsItsFinishedDownload) {
    const std::string paper = Serve("paper.mr", 1024, 3);
    const std::string doc = Serve("doc.pdf", 3000, 4);
    std::vector<DownloadTaskInfo> ended;
    for (const char* name : {"paper.mr", "doc.pdf"}) {
        int id = -1;
        ASSERT_EQ(CreateDownloadTask(list_, Served(name, name), &id), TaskCreation::kStarted);
        ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
        ended.push_back(Entry(id));
    }
    // The store as it was before the ends: the paper's size still unknown.
    ended[0].size = 0;
    DownloadTaskInfo copy = Served("paper.mr", "copy.mr");
    WriteFile(folder_ + "copy.mr", paper);
    ended.push_back(copy);
    for (DownloadTaskInfo& task : ended) {
        task.progress = 40;
        task.status = kDownloadPaused;
        ASSERT_TRUE(SaveDownloadRecord(task, list_.Path()));
    }

    DownloadList next;
    ASSERT_TRUE(LoadDownloadList(next, list_.Path()));
    const std::vector<DownloadTaskInfo> listed = next.Copy();
    ASSERT_EQ(listed.size(), 3u);
    struct Expected {
        const char* name;
        int status;
        int64_t size;
    } expected[] = {{"copy.mr", kDownloadPaused, 0},
                    {"doc.pdf", kDownloadFinished, 3000},
                    {"paper.mr", kDownloadFinished, 1024}};
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(listed[i].name, expected[i].name);
        EXPECT_EQ(listed[i].status, expected[i].status);
        EXPECT_EQ(listed[i].size, expected[i].size);
        EXPECT_FALSE(PathExists(PartialPath(listed[i])));
    }
    EXPECT_TRUE(ReadFile(folder_ + "copy.mr") == paper);
    EXPECT_TRUE(ReadFile(folder_ + "doc.pdf") == doc);
    // And stored so: the start after reads them alike.
    DownloadList after;
    ASSERT_TRUE(LoadDownloadList(after, list_.Path()));
    EXPECT_EQ(after.Copy()[2].status, kDownloadFinished);
    EXPECT_EQ(after.Copy()[0].status, kDownloadPaused);
}

// Two lists count their ids alike: each task's reports reach the list that
// started it, whatever the other holds. A list that goes stops its runs
// first: the stalled download never completes and no report comes after it.
TEST_F(SequencesTest, ReportsReachTheirOwnListAndEndWithIt) {
    const std::string bytes = Serve("mine.pdf", 400 * 1024, 8);
    Serve("stalled.bin", 2 * 1024 * 1024, 9);
    ASSERT_TRUE(service_->SetRule(
        "{\"path\": \"/stalled.bin\", \"file\": \"stalled.bin\", \"stall_after\": 307200, "
        "\"stall_seconds\": 60}"));
    const int waiting = AddEntry(kDownloadRunning);

    auto other = std::make_unique<DownloadList>();
    other->SetPath(win::FromSystemPath(home_.Tmp() + "/other/DownLoad.xml"));
    int id = -1;
    ASSERT_EQ(CreateDownloadTask(*other, Served("mine.pdf", "mine.pdf"), &id),
              TaskCreation::kStarted);
    ASSERT_EQ(id, waiting) << "the lists count alike";
    auto finished = [&] {
        const std::vector<DownloadTaskInfo> tasks = other->Copy();
        return !tasks.empty() && tasks.front().status == kDownloadFinished;
    };
    ASSERT_TRUE(win::PumpUntil(finished, 60000));
    EXPECT_TRUE(ReadFile(folder_ + "mine.pdf") == bytes);
    EXPECT_EQ(Entry(waiting).progress, 0) << "a report reached the other list";
    EXPECT_EQ(Entry(waiting).status, kDownloadRunning);

    ASSERT_EQ(CreateDownloadTask(*other, Served("stalled.bin", "stalled.bin"), &id),
              TaskCreation::kStarted);
    const std::string partial = folder_ + "stalled.bin.temp";
    ASSERT_TRUE(win::PumpUntil([&] { return ReadFile(partial).size() >= 307200; }, 60000));
    other.reset();
    win::PumpMessages(300);
    EXPECT_EQ(ReadFile(partial).size(), 307200u);
    EXPECT_FALSE(PathExists(folder_ + "stalled.bin"));
}

TEST_F(SequencesTest, APausedTaskStaysPausedAndResumesToTheRightBytes) {
    const std::string bytes = Serve("big.bin", 2 * 1024 * 1024, 5);
    // The first run's reply stalls after 300 KB, long enough to pause it.
    ASSERT_TRUE(service_->SetRule(
        "{\"path\": \"/big.bin\", \"file\": \"big.bin\", \"stall_after\": 307200, "
        "\"stall_seconds\": 60, \"times\": 2}"));
    int id = -1;
    const DownloadTaskInfo task = Served("big.bin", "big.bin");
    ASSERT_EQ(CreateDownloadTask(list_, task, &id), TaskCreation::kStarted);
    // The bytes before the stall reach the partial file as they arrive.
    ASSERT_TRUE(
        win::PumpUntil([&] { return ReadFile(folder_ + "big.bin.temp").size() >= 307200; }, 60000));
    {
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& entry = list_.At(static_cast<size_t>(list_.FindIndexById(id)));
        StopDownloadSequence(entry);
        entry.status = kDownloadPaused;
        EXPECT_TRUE(SaveDownloadRecord(entry, list_.Path()));
    }
    const size_t kept = ReadFile(folder_ + "big.bin.temp").size();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(Entry(id).status, kDownloadPaused);
    {
        DownloadListGuard guard(list_.Lock());
        DownloadTaskInfo& entry = list_.At(static_cast<size_t>(list_.FindIndexById(id)));
        ASSERT_EQ(ResumeDownloadSequence(list_, entry), DownloadResume::kResumed);
        EXPECT_EQ(entry.status, kDownloadRunning);
    }
    ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "big.bin") == bytes);
    EXPECT_NE(service_->Requests().find("bytes=" + std::to_string(kept) + "-"), std::string::npos)
        << "the resume asked for the missing part only";
}

// A run that fails before its first byte leaves no empty partial file in
// the user's folder, and its notice says no file came from the server; one
// that got bytes keeps them for the resume. A link in the partial file's
// place is never followed nor removed.
TEST_F(SequencesTest, AFailedDownloadLeavesAPartialFileOnlyWithBytesInIt) {
    Serve("cut.bin", 200 * 1024, 3);
    ASSERT_TRUE(service_->SetRule(
        "{\"path\": \"/cut.bin\", \"file\": \"cut.bin\", \"close_after\": 40000}"));
    struct Case {
        const char* served;
        const char* message;
        const char* cause;
        size_t kept;  // bytes of the partial file left; npos: none
    } cases[] = {
        {"missing.pdf", "创建任务失败", "没有从服务器取得文件，下载没有开始", std::string::npos},
        {"cut.bin", "下载失败", "", 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        int id = -1;
        ASSERT_EQ(CreateDownloadTask(list_, Served(c.served, c.served), &id),
                  TaskCreation::kStarted);
        ASSERT_TRUE(WaitForStatus(id, kDownloadFailed));
        EXPECT_EQ(Entry(id).message, c.message);
        EXPECT_EQ(Entry(id).cause, c.cause);
        const std::string partial = folder_ + c.served + ".temp";
        if (c.kept == std::string::npos) {
            EXPECT_FALSE(PathExists(partial));
        } else {
            EXPECT_EQ(ReadFile(partial).size(), c.kept);
        }
        EXPECT_FALSE(PathExists(folder_ + c.served));
    }

    const std::string elsewhere = home_.Tmp() + "/elsewhere";
    WriteFile(elsewhere, "");
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder_ + "a.pdf.temp").c_str()), 0);
    Report(AddEntry(kDownloadRunning), 0, kDownloadFailedGbk);
    struct stat info;
    EXPECT_EQ(lstat((folder_ + "a.pdf.temp").c_str(), &info), 0);
    EXPECT_TRUE(PathExists(elsewhere));
}

TEST_F(SequencesTest, NamesAreMadeFreeAndGrabletsLimitsRefusedUpFront) {
    WriteFile(folder_ + "a.pdf", "old");
    WriteFile(folder_ + "a(1).pdf.temp", "");
    EXPECT_EQ(MakeDownloadNameFree(nullptr, folder_, "a.pdf"), "a(2).pdf");
    EXPECT_EQ(MakeDownloadNameFree(nullptr, folder_, "b.pdf"), "b.pdf");
    WriteFile(folder_ + "noext", "old");
    EXPECT_EQ(MakeDownloadNameFree(nullptr, folder_, "noext"), "noext(1)");
    // Many copies, as a page's flood leaves them: the next number; with a
    // gap among them, a name of neither a file nor a partial file.
    WriteFile(folder_ + "c.mr", "");
    for (int n = 1; n < 1000; ++n) {
        WriteFile(folder_ + "c(" + std::to_string(n) + ").mr" + (n % 2 ? "" : ".temp"), "");
    }
    EXPECT_EQ(MakeDownloadNameFree(nullptr, folder_, "c.mr"), "c(1000).mr");
    ASSERT_EQ(std::remove((folder_ + "c(600).mr.temp").c_str()), 0);
    const std::string free = MakeDownloadNameFree(nullptr, folder_, "c.mr");
    EXPECT_FALSE(PathExists(folder_ + free)) << free;
    EXPECT_FALSE(PathExists(folder_ + free + ".temp")) << free;

    DownloadTaskInfo task;
    task.dir = folder_;
    task.url = Url("/x.pdf");
    struct Case {
        std::string name;
        std::string url;
        TaskCreation result;
    };
    const std::vector<Case> cases = {
        {std::string(300, 'n') + ".pdf", task.url, TaskCreation::kPathTooLong},
        {"emoji\xF0\x9F\x98\x80.pdf", task.url, TaskCreation::kUnsupportedText},
        {"x.pdf", task.url + "?" + std::string(1100, 'q'), TaskCreation::kUnsupportedText},
    };
    for (const Case& c : cases) {
        task.name = c.name;
        task.url = c.url;
        EXPECT_EQ(CreateDownloadTask(list_, task), c.result) << c.name.substr(0, 20);
        EXPECT_FALSE(PathExists(folder_ + c.name + ".temp")) << c.name.substr(0, 20);
    }
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_FALSE(PathExists(store_));
}

}  // namespace
}  // namespace transfer_test

// The download manager's window and rows with real downloads: rows built
// from the list, a new download on top, progress, the end, failures, and
// reports that come too late.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/record_fields.h"
#include "desk/transfer_windows/download/tests/download_fixture.h"
#include "grablet/grbDownLoadManager.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace download_test {
namespace {

// Adds name lookups over the manager window's controls to DownloadWindowTest; the tests below use
// them to check which parts of the window and its rows are visible.
class DownloadManagerTest : public DownloadWindowTest {
protected:
    CControlUI* Named(const wchar_t* name) {
        // Looks up the control by name through the manager window's paint manager, so it searches
        // that window's controls only.
        return Manager().GetPaintManager()->FindControl(name);
    }

    // Waits until the partial file of the name holds `bytes`.
    bool WaitForPartial(const std::string& name, size_t bytes) {
        // Reads the whole partial file again on every poll and compares with >=, so a file that
        // has already grown past `bytes` also satisfies the wait.
        return PumpUntil([&] { return ReadFile(Folder() + name + ".temp").size() >= bytes; });
    }
};

// Two real downloads from the test service: a 300000-byte PDF and a 5000-byte DOCX, each checked
// from the empty window through to the bytes on disk and the store.
TEST_F(DownloadManagerTest, ANewDownloadGoesOnTopShowsItsEndAndLandsByteForByte) {
    const std::string first = MakeBytes(300000, 1);
    const std::string second = MakeBytes(5000, 2);
    Serve("a.pdf", first);
    Serve("b.docx", second);
    DownloadManager& manager = Manager();
    // Before any task, the window shows its background layout and hides the row list; the first
    // row reverses both.
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_FALSE(Named(L"domainlist")->IsVisible());
    EXPECT_TRUE(Named(L"VerticalLayoutBK")->IsVisible());

    const int a = StartTask("a.pdf");
    // A row appears once the window has handled the task's message, so the loop pumps messages
    // until the id has a row index.
    ASSERT_TRUE(PumpUntil([&] { return manager.FindRowIndexById(a) >= 0; }));
    EXPECT_FALSE(manager.IsEmpty());
    EXPECT_TRUE(Named(L"domainlist")->IsVisible());
    EXPECT_FALSE(Named(L"VerticalLayoutBK")->IsVisible());
    // Waits for the first task to finish before it starts the second, so the order in which the
    // rows were added is fixed and the newest-first check below is deterministic.
    ASSERT_TRUE(PumpUntil([&] { return Entry(a).status == kDownloadFinished; }));
    const int b = StartTask("b.docx");
    ASSERT_TRUE(PumpUntil([&] { return Entry(b).status == kDownloadFinished; }));

    auto* list = dynamic_cast<CListUI*>(Named(L"domainlist"));
    ASSERT_NE(list, nullptr);
    // Each row's tag holds its task id, which is how the test tells rows apart by position.
    EXPECT_EQ(static_cast<int>(list->GetItemAt(0)->GetTag()), b);  // the newest first
    EXPECT_EQ(static_cast<int>(list->GetItemAt(1)->GetTag()), a);
    EXPECT_EQ(ReadFile(Folder() + "a.pdf"), first);
    EXPECT_EQ(ReadFile(Folder() + "b.docx"), second);
    // Turned into finished rows in place.
    for (int id : {a, b}) {
        EXPECT_TRUE(RowControl(id, L"VerticalLayoutComplete")->IsVisible());
        EXPECT_FALSE(RowControl(id, L"VerticalLayoutNOCompleteOther")->IsVisible());
    }
    EXPECT_EQ(RowControl(a, L"LabelFileName")->GetText(), L"a.pdf");
    // Finished sizes are shown in KB with two decimals: 300000 / 1024 = 292.97.
    EXPECT_EQ(RowControl(a, L"LabelSizeComplete")->GetText(), L"292.97KB");
    // The logo is chosen from the file type: .pdf gives pdf.png and .docx gives word.png.
    EXPECT_STREQ(RowControl(a, L"LabelLogoComplete")->GetBkImage(), L"download/pdf.png");
    EXPECT_STREQ(RowControl(b, L"LabelLogoComplete")->GetBkImage(), L"download/word.png");
    EXPECT_EQ(RowControl(b, L"LabelTime")->GetText().size(), 20u);  // "2026/12/13 01:02:03 "
    const std::string store = Store();
    // The store must hold the finished task's name, progress 100 and its full byte count, 300000.
    EXPECT_NE(store.find("文件名=\"a.pdf\""), std::string::npos);
    EXPECT_NE(store.find("进度=\"100\" 状态=\"0\""), std::string::npos);
    EXPECT_NE(store.find("大小=\"300000\""), std::string::npos);
}

// Rows are built from tasks already in the list when the window opens. Each case gives the layout
// the row must show, its size label and text, and the buttons that must be shown or hidden.
TEST_F(DownloadManagerTest, RowsBuiltFromTheListFollowStateAndType) {
    const DownloadTaskInfo paused = ListedTask("paused.pdf", 40, kDownloadPaused, 3000000);
    const DownloadTaskInfo running = ListedTask("running.txt", 10, kDownloadRunning, 1000);
    const DownloadTaskInfo paper = ListedTask("paper.mr", 20, kDownloadPaused, 512);
    const DownloadTaskInfo done = ListedTask("done.docx", 100, kDownloadFinished, 1023);
    const DownloadTaskInfo removed = ListedTask("gone.pdf", 50, kDownloadRemoved, 10);
    const DownloadTaskInfo twin = ListedTask("paused.pdf", 60, kDownloadPaused, 3000000);
    const DownloadTaskInfo fresh = ListedTask("fresh.mr", 0, kDownloadPaused, 0);
    DownloadManager& manager = Manager();

    struct Case {
        int id;
        const wchar_t* layout;
        const wchar_t* size_label;
        const wchar_t* size;
        const wchar_t* shown_button;   // null: none expected
        const wchar_t* hidden_button;  // null: none expected
    } cases[] = {
        // Unfinished rows show what had arrived of the total.
        {paused.id, L"VerticalLayoutNOCompleteOther", L"LabelSizeOther", L"1.14MB/2.86MB",
         L"ButtonStartOther", L"ButtonStopOther"},
        {running.id, L"VerticalLayoutNOCompleteOther", L"LabelSizeOther", L"100B/1000B",
         L"ButtonStopOther", L"ButtonStartOther"},
        {paper.id, L"VerticalLayoutNOCompleteOtherMR", L"LabelSizeOtherMR", L"102B/512B",
         L"ButtonStartOtherMR", nullptr},
        // Its total not known yet: the size as it stands.
        {fresh.id, L"VerticalLayoutNOCompleteOtherMR", L"LabelSizeOtherMR", L"0.00B",
         L"ButtonStartOtherMR", nullptr},
        {done.id, L"VerticalLayoutComplete", L"LabelSizeComplete", L"1023B", L"ButtonFile",
         nullptr},
    };
    // Worked sizes: 40% of 3000000 is 1200000 bytes, which is 1.14MB; 10% of 1000 is 100B; 20% of
    // 512 is 102.4, shown as 102B; with a total of 0 the row falls back to MrSizeText(0), which
    // gives "0.00B".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_GE(manager.FindRowIndexById(c.id), 0);
        for (const wchar_t* layout :
             {L"VerticalLayoutNOCompleteOther", L"VerticalLayoutNOCompleteMR",
              L"VerticalLayoutNOCompleteOtherMR", L"VerticalLayoutComplete"}) {
            // Only the case's own layout is visible; the other three layouts are hidden.
            EXPECT_EQ(RowControl(c.id, layout)->IsVisible(), std::wstring(layout) == c.layout);
        }
        EXPECT_EQ(RowControl(c.id, c.size_label)->GetText(), c.size);
        EXPECT_TRUE(RowControl(c.id, c.shown_button)->IsVisible());
        if (c.hidden_button) {
            EXPECT_FALSE(RowControl(c.id, c.hidden_button)->IsVisible());
        }
    }
    // A paused task says so; a listed one that runs has received nothing yet.
    EXPECT_EQ(RowControl(paused.id, L"LabelSpeedOther")->GetText(), L"已暂停");
    // This text differs from SpeedText(0), which gives "0.00B/s", so a row built from the list is
    // not given its speed text by SpeedText.
    EXPECT_EQ(RowControl(running.id, L"LabelSpeedOther")->GetText(), L"0 KB/s");
    EXPECT_STREQ(RowControl(paused.id, L"LabelLogoOther")->GetBkImage(), L"download/pdf.png");
    EXPECT_STREQ(RowControl(done.id, L"LabelLogoComplete")->GetBkImage(), L"download/word.png");
    EXPECT_EQ(RowControl(done.id, L"LabelTime")->GetText(), L"2026/12/13 01:02:03 ");
    // A removed task has no row; of two with one name and folder only the
    // first keeps a row record, and reports of either reach that row.
    EXPECT_LT(manager.FindRowIndexById(removed.id), 0);
    // The twin has no row index, yet it shares the first task's progress control, so reports for
    // either task move that one bar.
    EXPECT_LT(manager.FindRowIndexById(twin.id), 0);
    EXPECT_EQ(manager.FindProgress(twin.id), manager.FindProgress(paused.id));
    // There are seven listed tasks, and only the removed one adds no list item, so the list holds
    // six items even though the twin has no row record.
    EXPECT_EQ(dynamic_cast<CListUI*>(Named(L"domainlist"))->GetCount(), 6);
}

// Sends one synthetic progress report through the program's callback, then checks the row, the
// progress bar, the entry and the store.
TEST_F(DownloadManagerTest, AProgressReportShowsInTheRowAndTheStore) {
    const std::string bytes = MakeBytes(3000000, 3);
    Serve("c.pdf", bytes);
    // The server falls silent before the body: Grablet's own reports say 0 %,
    // which the callback passes on to nobody, so the test's is the only one.
    ASSERT_TRUE(SetRule(
        R"({"path": "/c.pdf", "file": "c.pdf", "stall_after": 0, "stall_seconds": 3600, "times": 2})"));
    DownloadManager& manager = Manager();
    const int id = StartTask("c.pdf");
    // Waits until the task's request reaches the service, so the task is in flight before the
    // report is sent.
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(Url("c.pdf")) > 0; }));
    // The report Grablet makes once a second, through the program's callback.
    callbackParam report;
    report.totalSize = 3000000;
    report.percent = 50;
    report.id = id;
    report.speed = 200;
    report.extension = ".pdf";
    // The callback gets the list as its second argument; its effect reaches the window only as a
    // posted message, which is why the next line pumps.
    DownloadTaskCallback(&report, &list_);
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadRunning; }));
    // The report turns into text like this: 50% of 3000000 is 1500000 bytes, which is 1.43MB,
    // shown over the 2.86MB total; a speed of 200 is shown as 200.00KB/s.
    EXPECT_EQ(RowControl(id, L"LabelSizeOther")->GetText(), L"1.43MB/2.86MB");
    EXPECT_EQ(RowControl(id, L"LabelSpeedOther")->GetText(), L"200.00KB/s");
    EXPECT_EQ(manager.FindProgress(id)->GetValue(), 50);
    EXPECT_STREQ(manager.FindProgress(id)->GetForeImage(), L"itemback.png");
    EXPECT_EQ(Entry(id).size, 3000000);
    // The store's worker writes it; the store's turn waits for that.
    EXPECT_TRUE(FlushDownloadRecords(list_.Path()));
    EXPECT_NE(Store().find("进度=\"50\" 状态=\"3\""), std::string::npos);
}

// A run's reports, through the window's copies, bring the entry and the
// store what the run reports; every other field of the record stays the
// entry's, and a fresh list reads it all back.
TEST_F(DownloadManagerTest, ReportsThroughTheWindowKeepEveryOtherFieldOfTheRecord) {
    // Builds a record with every stored field filled, inserts it under the list lock with the next
    // id, and only then opens the window, so the row comes from the list.
    DownloadTaskInfo task = NewTask("every.pdf", Url("every.pdf"), Folder());
    transfer_test::FillStoredFields(&task, 1);
    task.status = kDownloadRunning;
    WriteFile(task.FullPath(), "whole");  // a finished record is listed with its file
    {
        DownloadListGuard lock(list_.Lock());
        task.id = list_.NextId();
        list_.Insert(task);
    }
    Manager();
    // Sends two reports, at 50% and then at 100%; the second one finishes the task.
    for (int percent : {50, 100}) {
        callbackParam report;
        report.totalSize = 3000000;
        report.percent = percent;
        report.id = task.id;
        report.extension = ".pdf";
        DownloadTaskCallback(&report, &list_);
    }
    ASSERT_TRUE(PumpUntil([&] { return Entry(task.id).status == kDownloadFinished; }));
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    DownloadTaskInfo expected = task;
    expected.progress = 100;
    expected.status = kDownloadFinished;
    expected.size = 3000000;
    // Finishing replaces the entry's time text with the time of the finish. The next line checks
    // that it changed, and the row's LabelTime must show the new time.
    expected.timeText = Entry(task.id).timeText;  // the end's, which the row shows
    EXPECT_NE(expected.timeText, task.timeText);
    EXPECT_EQ(RowControl(task.id, L"LabelTime")->GetText(),
              std::wstring(expected.timeText.begin(), expected.timeText.end()));
    transfer_test::ExpectSameFields(expected, Entry(task.id));
    // Reads the store back into a fresh list from disk; it must hold exactly the one record, with
    // the same fields as the live entry.
    DownloadList fresh;
    ASSERT_TRUE(LoadDownloadList(fresh, list_.Path()));
    DownloadListGuard lock(fresh.Lock());
    ASSERT_EQ(fresh.Count(), 1u);
    transfer_test::ExpectSameFields(expected, fresh.At(0));
}

TEST_F(DownloadManagerTest, AFailureTurnsTheSizeRedAndOffersToResume) {
    Serve("d.pdf", MakeBytes(200000, 4));
    // The service closes the connection after 50000 of the 200000 bytes, so the task ends as
    // failed.
    ASSERT_TRUE(SetRule(R"({"path": "/d.pdf", "file": "d.pdf", "close_after": 50000})"));
    Manager();
    const int id = StartTask("d.pdf");
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFailed; }));
    auto* size = dynamic_cast<CLabelUI*>(RowControl(id, L"LabelSizeOther"));
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->GetText().empty());
    // 0xFFFF0000 is opaque red in ARGB.
    EXPECT_EQ(size->GetTextColor(), 0xFFFF0000u);
    EXPECT_TRUE(RowControl(id, L"ButtonStartOther")->IsVisible());
    EXPECT_FALSE(RowControl(id, L"ButtonStopOther")->IsVisible());
    // The store keeps what the task had before the failure.
    EXPECT_EQ(Store().find("状态=\"4\""), std::string::npos);
}

// Starts the task before the window exists, so the failure is handled without a window: one notice
// is recorded, and the row built later must still show the failure.
TEST_F(DownloadManagerTest, AFailureWithoutTheWindowIsToldOnceAndShownWhenItOpens) {
    Serve("e.pdf", MakeBytes(200000, 5));
    ASSERT_TRUE(SetRule(R"({"path": "/e.pdf", "file": "e.pdf", "close_after": 50000})"));
    const int id = StartTask("e.pdf");
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFailed; }));
    // Waits for the notice before it opens the window; the size check of 1u below then shows that
    // opening the window adds no second notice.
    ASSERT_TRUE(PumpUntil([&] { return !notices_.Notices().empty(); }));
    Manager();
    auto* size = dynamic_cast<CLabelUI*>(RowControl(id, L"LabelSizeOther"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetText(), L"下载失败");
    EXPECT_EQ(size->GetTextColor(), 0xFFFF0000u);
    EXPECT_TRUE(RowControl(id, L"ButtonStartOther")->IsVisible());
    const auto told = notices_.Notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, 2);
    EXPECT_EQ(told[0].second, L"e.pdf");
}

// Reports that were on their way when the user paused or removed the task.
TEST_F(DownloadManagerTest, LateReportsNeverBringATaskBack) {
    // Each case gives the state the user left the task in, the message that arrives late, and a
    // failure text. In every case the entry, its progress and the store must stay as they were.
    struct Case {
        int status;
        UINT message;
        std::string failure;
    } cases[] = {
        {kDownloadPaused, WM_MRDK_DOWNLOAD_PROGRESS, ""},
        {kDownloadPaused, WM_MRDK_DOWNLOAD_FINISHED, "下载失败"},
        {kDownloadRemoved, WM_MRDK_DOWNLOAD_PROGRESS, ""},
        {kDownloadRemoved, WM_MRDK_DOWNLOAD_FINISHED, ""},
        {kDownloadRemoved, WM_MRDK_DOWNLOAD_FINISHED, "下载失败"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const DownloadTaskInfo task =
            ListedTask("late" + std::to_string(n++) + ".pdf", 30, c.status, 1000);
        // Takes the store before the window opens, so the final comparison also catches any write
        // made by building the rows.
        const std::string before = Store();
        Manager();
        auto copy = std::make_unique<DownloadTaskInfo>(task);
        copy->status = kDownloadRunning;
        // A late report claims the task is running, at 100% for a successful finish and 60%
        // otherwise, so any effect of it would show as a changed status or progress.
        copy->progress = c.message == WM_MRDK_DOWNLOAD_FINISHED && c.failure.empty() ? 100 : 60;
        copy->message = c.failure;
        // Hands ownership of the copy to the posted message; PumpMessages(0) then delivers it
        // before the checks run.
        ASSERT_TRUE(PostPayload(ManagerWindow(), c.message, std::move(copy)));
        win::PumpMessages(0);
        EXPECT_EQ(Entry(task.id).status, c.status);
        // 30 is the progress the task was listed with.
        EXPECT_EQ(Entry(task.id).progress, 30);
        EXPECT_EQ(Store(), before);
    }
}

// A page's downloads wait while a run holds the pages' bytes; once that run
// has spent them, the waiting ones are refused on Grablet's thread. Their
// rows leave the open window with their records; the user is told of each.
TEST_F(DownloadManagerTest, PageDownloadsRefusedWhileWaitingLeaveTheOpenWindow) {
    // Sets the list's bound on page bytes, under the list's lock, to kMaxPaperBytes plus three
    // quarters of one 200 KiB paper.
    constexpr size_t kPaper = 200 * 1024;
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageBytes().SetBound(kMaxPaperBytes + kPaper * 3 / 4);
    }
    Serve("paper.mr", MakeBytes(kPaper, 15));
    // The service holds the paper's requests until ReleaseHeld, so all three page downloads are
    // started while the first one's request is still held.
    ASSERT_TRUE(SetRule(R"({"path": "/paper.mr", "file": "paper.mr", "hold": true})"));
    Manager();
    DownloadHost host;
    host.user_folder = win::FromSystemPath(Folder());
    host.list = &list_;
    std::vector<int> ids;
    for (const wchar_t* name : {L"甲", L"乙", L"丙"}) {
        int id = -1;
        ASSERT_EQ(StartPreparedDownload(host, host.user_folder, name, Url("paper.mr"), &id),
                  RouteResult::kStarted);
        ids.push_back(id);
    }
    // Waits until all three rows are visible with their records written and at least one request
    // is held, so the refusals below happen with the rows already in the window.
    ASSERT_TRUE(PumpUntil([&] {
        for (int id : ids) {
            if (!RowVisible(id) || Entry(id).recordPending)
                return false;
        }
        return service_->HeldRequests() >= 1;
    }));
    // Resets the service before it releases the held request.
    ASSERT_TRUE(service_->Reset());
    ASSERT_TRUE(service_->ReleaseHeld());

    // The second and third downloads are refused: their rows leave, their entries are marked
    // removed, and their names never reach the store.
    ASSERT_TRUE(PumpUntil([&] { return !RowVisible(ids[1]) && !RowVisible(ids[2]); }));
    EXPECT_EQ(Entry(ids[1]).status, kDownloadRemoved);
    EXPECT_EQ(Entry(ids[2]).status, kDownloadRemoved);
    ASSERT_TRUE(PumpUntil([&] { return Entry(ids[0]).status == kDownloadFinished; }));
    EXPECT_TRUE(RowVisible(ids[0]));
    // One row remains, so the background layout stays hidden.
    EXPECT_FALSE(Named(L"VerticalLayoutBK")->IsVisible());
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    const std::string store = Store();
    EXPECT_NE(store.find("甲.mr"), std::string::npos);
    EXPECT_EQ(store.find("乙.mr"), std::string::npos);
    EXPECT_EQ(store.find("丙.mr"), std::string::npos);
    const auto told = notices_.Notices();
    // One notice for each refused download, in the order they were started.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].second, L"乙.mr");
    EXPECT_EQ(told[1].second, L"丙.mr");
}

// Closing, whether from the close button or from SC_CLOSE, must hide the same window and keep its
// rows; it must not destroy the window or post a quit.
TEST_F(DownloadManagerTest, CloseAndAltF4OnlyHideTheWindow) {
    const DownloadTaskInfo task = ListedTask("kept.pdf", 100, kDownloadFinished, 10);
    DownloadManager& manager = Manager();
    const HWND hwnd = manager.GetHWND();
    EXPECT_TRUE(manager.IsShown());
    EXPECT_TRUE(win::IsWindowVisible(hwnd));
    Click(Named(L"closebtn"));
    EXPECT_FALSE(manager.IsShown());
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    // Opening the manager again shows the same HWND, with the listed task's row still there.
    transfers_.ShowDownloadManager(nullptr);
    EXPECT_EQ(manager.GetHWND(), hwnd);
    EXPECT_TRUE(manager.IsShown());
    EXPECT_GE(manager.FindRowIndexById(task.id), 0);

    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_FALSE(manager.IsShown());
    EXPECT_FALSE(win::IsQuitPending());
}

// Minimised, the window leaves its activation to the default handling.
TEST_F(DownloadManagerTest, MinimisedActivationIsTheDefaultHandlings) {
    const HWND hwnd = Manager().GetHWND();
    // While the window is shown normally, the manager answers WM_NCACTIVATE with FALSE; once
    // minimised it answers TRUE, as the default handling does.
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, TRUE, 0), FALSE);
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    ASSERT_TRUE(win::IsIconic(hwnd));
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, TRUE, 0), TRUE);
}

}  // namespace
}  // namespace download_test

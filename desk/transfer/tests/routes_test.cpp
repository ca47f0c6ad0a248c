// The two page routes with real files, prompts and the Save dialog: where a
// prepared download may go, what its name becomes, the prompts of a missing
// or read-only folder, and the dialog's choice made free.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "common/xmlstore/xml_store.h"
#include "desk/transfer/bench/bench_store.h"

#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "desk/transfer_windows/download/tests/prompt_windows_fixture.h"
#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"
#include "tests/support/full_disk.h"

namespace transfer_test {
namespace {

// Closes the prompt box that the next route shows (a task the prompt's own
// loop runs).
void AnswerNextPrompt() {
    win::PostTask([] {
        if (win::HWND prompt = win::FindWindowW(L"CGmPromptsWnd", nullptr)) {
            win::PostMessageW(prompt, win::WM_CLOSE, 1, 0);
        }
    });
}

// Answers the Save dialog that the next route shows: a path, or cancel.
void AnswerNextDialog(const std::string& path) {
    win::PostTask([path] {
        win::EndOpenDialog(path.empty() ? win::IDCANCEL : win::IDOK, win::FromSystemPath(path));
    });
}

class RoutesTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        host_.user_folder = win::FromSystemPath(folder_);
        host_.list = &list_;
        host_.prompter = &prompts_;
        host_.cause = DownloadCause::kUserAction;
        page_ = host_;
        page_.cause = DownloadCause::kPageAlone;
    }
    ModalTurns turns_;
    DownloadPromptWindows prompts_{turns_};
    // The user's requests (the user's own input on the page just before)
    // and a page's own.
    DownloadHost host_;
    DownloadHost page_;
};

TEST_F(RoutesTest, PreparedDownloadsGoOnlyIntoTheUsersFolderUnderASafeName) {
    const std::string bytes = Serve("paper.mr", 200 * 1024, 7);
    const std::string outside = home_.Tmp() + "/outside";
    mkdir(outside.c_str(), 0755);
    mkdir((folder_ + "sub").c_str(), 0755);
    symlink(outside.c_str(), (folder_ + "escape").c_str());
    WriteFile(folder_ + "试卷.mr", "an older paper");
    // The folder prompt says which folders may hold the paper.
    const std::wstring where = L"“" + win::FromSystemPath(folder_) + L"”";
    const std::wstring bad_folder =
        L"下载路径不正确，请重新选择下载路径！文件只能保存在下载文件夹" + where +
        L"或其中已有的文件夹里。";
    const std::wstring no_folder =
        L"下载路径不正确，请重新选择下载路径！没有填写保存的文件夹；文件可以保存在下载文件夹" +
        where + L"或其中的文件夹里。";
    struct Case {
        const char* what;
        std::string folder;
        std::wstring name;
        std::string file;  // where the task goes; empty: refused
        std::wstring prompt;
    };
    const std::vector<Case> cases = {
        {"plain", folder_, L"abc", folder_ + "abc.mr", L""},
        {"folder without /", folder_.substr(0, folder_.size() - 1), L"x.mr", folder_ + "x.mr", L""},
        {"subfolder", folder_ + "sub", L"s", folder_ + "sub/s.mr", L""},
        {"existing name", folder_, L"试卷", folder_ + "试卷(1).mr", L""},
        {"ends in .mr", folder_, L"试卷.mr.pdf", folder_ + "试卷.mr.pdf.mr", L""},
        {"climbing name", folder_, L"../../outside/evil", folder_ + "outsideevil.mr", L""},
        {"name with folders", folder_, L"d/e\\f", folder_ + "def.mr", L""},
        {"outside folder", outside, L"evil", "", bad_folder},
        {"climbing folder", folder_ + "sub/../../outside", L"evil", "", bad_folder},
        {"link out of the folder", folder_ + "escape", L"evil", "", bad_folder},
        {"missing folder", folder_ + "missing", L"evil", "", bad_folder},
        {"no folder", "", L"evil", "", no_folder},
        {"name of nothing", folder_, L"../", "", kPromptBadName},
        {"name with a zero", folder_, std::wstring(L".profile\0", 9), "", kPromptBadName},
        {"zero before the extension", folder_, std::wstring(L"试卷.desktop\0.mr", 15), "",
         kPromptBadName},
        {"name with a line break", folder_, L"a\nb", "", kPromptBadName},
        {"folder with a zero", folder_ + std::string("sub\0/../..", 10), L"evil", "", bad_folder},
    };
    for (const Case& c : cases) {
        list_.Clear();
        AnswerNextPrompt();
        int id = -1;
        RouteResult result = StartPreparedDownload(host_, win::FromSystemPath(c.folder), c.name,
                                                   Url("/paper.mr"), &id);
        win::PumpMessages(10);
        if (c.file.empty()) {
            EXPECT_EQ(result, RouteResult::kRefused) << c.what;
            EXPECT_EQ(prompts_.LastPrompt(), c.prompt) << c.what;
            EXPECT_EQ(list_.Count(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(result, RouteResult::kStarted) << c.what;
        DownloadTaskInfo task = Entry(id);
        EXPECT_EQ(task.FullPath(), c.file) << c.what;
        EXPECT_EQ(task.extension, ".mr") << c.what;
        ASSERT_TRUE(WaitForStatus(id, kDownloadFinished)) << c.what;
        EXPECT_TRUE(ReadFile(c.file) == bytes) << c.what;
    }
    // The download folder itself gone (moved after it was chosen): the
    // prompt says to choose another in the settings.
    DownloadHost moved = host_;
    moved.user_folder = win::FromSystemPath(folder_ + "moved/");
    AnswerNextPrompt();
    EXPECT_EQ(StartPreparedDownload(moved, moved.user_folder, L"p", Url("/paper.mr"), nullptr),
              RouteResult::kRefused);
    win::PumpMessages(10);
    EXPECT_EQ(prompts_.LastPrompt(), L"下载路径不正确，请重新选择下载路径！下载文件夹“" +
                                         moved.user_folder +
                                         L"”不存在，请在设置里重新选择下载位置。");
    EXPECT_EQ(ReadFile(folder_ + "试卷.mr"), "an older paper");
    EXPECT_FALSE(PathExists(folder_ + ".profile"));
    EXPECT_FALSE(PathExists(folder_ + "试卷.desktop"));
    EXPECT_FALSE(PathExists(outside + "/evil.mr"));
    EXPECT_FALSE(PathExists(outside + "/evil.mr.temp"));
}

// A page's paper from a service that sends without end (4 GB declared): the
// download fails before a byte reaches the user's folder.
TEST_F(RoutesTest, APreparedDownloadPastThePapersBoundWritesNothing) {
    ASSERT_TRUE(service_->SetRule(R"({"path": "/endless.mr", "body": "0123456789abcdef",
                                      "repeat_to": 4000000000})"));
    int id = -1;
    ASSERT_EQ(StartPreparedDownload(host_, win::FromSystemPath(folder_), L"endless",
                                    Url("/endless.mr"), &id),
              RouteResult::kStarted);
    ASSERT_TRUE(WaitForStatus(id, kDownloadFailed));
    EXPECT_EQ(ReadFile(folder_ + "endless.mr.temp"), "");
    EXPECT_FALSE(PathExists(folder_ + "endless.mr"));
}

TEST_F(RoutesTest, AFolderThatCannotBeWrittenGetsItsPrompt) {
    // Even the superuser cannot make files in /proc/sys.
    std::string read_only = "/proc/sys";
    host_.user_folder = L"/proc";
    if (geteuid() != 0) {
        read_only = folder_ + "ro";
        mkdir(read_only.c_str(), 0555);
        host_.user_folder = win::FromSystemPath(folder_);
    }
    AnswerNextPrompt();
    EXPECT_EQ(StartPreparedDownload(host_, win::FromSystemPath(read_only), L"a", Url("/a.mr")),
              RouteResult::kRefused);
    EXPECT_EQ(prompts_.LastPrompt(), kPromptNotWritable);
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_EQ(ReadFile(store_).find("a.mr"), std::string::npos) << "nothing recorded";
}

TEST_F(RoutesTest, TheSaveDialogsChoiceIsMadeFreeAndCancellingStartsNothing) {
    const std::string bytes = Serve("a.pdf", 100 * 1024, 9);
    WriteFile(folder_ + "a.pdf", "mine");
    AnswerNextDialog(folder_ + "a.pdf");
    int id = -1;
    ASSERT_EQ(
        StartDownloadWithDialog(host_, SaveFilters::kPage, L"a.pdf", L".pdf", Url("/a.pdf"), &id),
        RouteResult::kStarted);
    win::DialogRecord dialog = win::GetLastDialog();
    EXPECT_EQ(dialog.kind, win::DialogKind::kSaveFile);
    EXPECT_EQ(dialog.caption, L"保存为");
    EXPECT_EQ(dialog.flags, win::OFN_EXPLORER | win::OFN_OVERWRITEPROMPT | win::OFN_ENABLEHOOK);
    ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    EXPECT_EQ(Entry(id).name, "a(1).pdf");
    EXPECT_EQ(Entry(id).extension, ".pdf");
    EXPECT_TRUE(ReadFile(folder_ + "a(1).pdf") == bytes);
    EXPECT_EQ(ReadFile(folder_ + "a.pdf"), "mine");

    list_.Clear();
    AnswerNextDialog("");
    EXPECT_EQ(StartDownloadWithDialog(host_, SaveFilters::kPage, L"b.pdf", L".pdf", Url("/a.pdf")),
              RouteResult::kCancelled);
    EXPECT_EQ(list_.Count(), 0u);

    // The engine's downloads do not ask before an existing file is chosen
    // (the name is made free all the same).
    AnswerNextDialog("");
    EXPECT_EQ(
        StartDownloadWithDialog(host_, SaveFilters::kBrowser, L"b.pdf", L".pdf", Url("/a.pdf")),
        RouteResult::kCancelled);
    EXPECT_EQ(win::GetLastDialog().flags,
              win::OFN_EXPLORER | win::OFN_ENABLEHOOK | win::OFN_HIDEREADONLY);

    // A proposed name with a control character gets no dialog.
    AnswerNextPrompt();
    EXPECT_EQ(StartDownloadWithDialog(host_, SaveFilters::kPage, std::wstring(L"c\0.pdf", 6),
                                      L".pdf", Url("/a.pdf")),
              RouteResult::kRefused);
    EXPECT_EQ(prompts_.LastPrompt(), kPromptBadName);
    EXPECT_EQ(win::GetLastDialog().flags,
              win::OFN_EXPLORER | win::OFN_ENABLEHOOK | win::OFN_HIDEREADONLY);
}

// A page's flood of its own downloads from a server that keeps them
// waiting: a few run, a few more wait, every further request is refused
// (a few of them logged) with nothing made for it (no row, no partial file,
// no record), and a download the user chooses meanwhile still reaches the
// service and lands.
TEST_F(RoutesTest, APagesFloodIsBoundedAndTheUsersDownloadStillGoesThrough) {
    constexpr int kFlood = 5000;
    constexpr size_t kTaken = kDownloadsAtOnce + kPageDownloadsWaiting;
    Serve("paper.mr", 1024, 2);
    const std::string bytes = Serve("mine.pdf", 64 * 1024, 3);
    ASSERT_TRUE(
        service_->SetRule("{\"path\": \"/paper.mr\", \"stall\": true, \"stall_seconds\": 600}"));
    const std::string log_file = LogFile();
    const std::wstring refusal = L"refused: 16 downloads pages asked for on their own wait";
    const size_t refused_before = LogCount(log_file, refusal);
    // The bound on what pages add in a span is not what this flood meets.
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageAdds().SetBound(kFlood);
    }
    // The first refusal is told; the rest are not.
    AnswerNextPrompt();

    size_t taken = 0;
    for (int i = 0; i < kFlood; ++i) {
        const RouteResult result = StartPreparedDownload(page_, page_.user_folder, L"试卷",
                                                         Url("/paper.mr?n=" + std::to_string(i)));
        taken += result == RouteResult::kStarted;
    }
    EXPECT_EQ(taken, kTaken);
    EXPECT_EQ(list_.Count(), kTaken);
    EXPECT_EQ(FilesEndingIn(folder_, ".temp"), kTaken);
    // Logged, thinned: the first refusals whole, then now and then.
    EXPECT_GE(LogCount(log_file, refusal) - refused_before, 10u);
    EXPECT_LE(LogCount(log_file, refusal) - refused_before, 20u) << kFlood - kTaken << " refused";
    EXPECT_EQ(prompts_.LastPrompt(), PageRefusalPrompt(PageRefusal::kTooManyWaiting));
    EXPECT_EQ(LogCount(log_file, std::wstring(L"download prompt: ") +
                                     PageRefusalPrompt(PageRefusal::kTooManyWaiting)),
              1u);

    // The user's download: chosen in the Save dialog while the page's runs
    // still wait on the server.
    AnswerNextDialog(folder_ + "mine.pdf");
    int id = -1;
    ASSERT_EQ(
        StartDownloadWithDialog(host_, SaveFilters::kPage, L"mine", L".pdf", Url("/mine.pdf"), &id),
        RouteResult::kStarted);
    ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    EXPECT_GE(service_->CountRequests(Url("/mine.pdf")), 1u);
    EXPECT_TRUE(ReadFile(folder_ + "mine.pdf") == bytes);
    // Only the page's runs asked the server (Grablet's probe and its ranged
    // request each).
    EXPECT_LE(service_->CountRequests(Url("/paper.mr")), size_t{2 * kDownloadsAtOnce});

    // The store holds the reserved entry and one record per task taken.
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));
    EXPECT_EQ(CountOf(ReadFile(store_), "<文件信息"), kTaken + 2);
}

// A page floods the UI thread with its own downloads while the store
// holds 20,000 records: the user's click, which comes after the page's
// asks, still gets its Save dialog within a second, and the user's
// download lands while the page's runs wait on the server.
TEST_F(RoutesTest, TheUsersSaveDialogComesAtOnceWhileAPageFloodsALargeStore) {
    const std::string old = home_.Tmp() + "/old/";
    ASSERT_EQ(mkdir(old.c_str(), 0755), 0);
    WriteStoreOfFinished(old, store_, 20000);
    ASSERT_TRUE(LoadDownloadList(list_, win::FromSystemPath(store_)));
    ASSERT_EQ(list_.Count(), 20000u);
    Serve("paper.mr", 1024, 2);
    const std::string bytes = Serve("mine.pdf", 64 * 1024, 3);
    ASSERT_TRUE(
        service_->SetRule("{\"path\": \"/paper.mr\", \"stall\": true, \"stall_seconds\": 600}"));

    // The dialog once before, so that what is timed is the wait for it, not
    // the toolkit's first start of its file chooser.
    AnswerNextDialog("");
    ASSERT_EQ(
        StartDownloadWithDialog(host_, SaveFilters::kPage, L"mine", L".pdf", Url("/mine.pdf")),
        RouteResult::kCancelled);

    // A page asking as many times as the queue takes, each ask waiting on
    // the UI thread's queue before the click. What is timed is the cost of
    // each add at this store's size, so no ask meets a bound here (a refusal
    // would show its prompt before the dialog).
    constexpr int kAsks = static_cast<int>(kDownloadsAtOnce + kPageDownloadsWaiting);
    {
        DownloadListGuard guard(list_.Lock());
        list_.PageAdds().SetBound(kAsks);
    }
    for (int i = 0; i < kAsks; ++i) {
        win::PostTask([this, i] {
            StartPreparedDownload(page_, page_.user_folder, L"试卷",
                                  Url("/paper.mr?n=" + std::to_string(i)));
        });
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point clicked = Clock::now();
    RouteResult result = RouteResult::kRefused;
    bool answered = false;
    int id = -1;
    win::PostTask([&] {
        result = StartDownloadWithDialog(host_, SaveFilters::kPage, L"mine", L".pdf",
                                         Url("/mine.pdf"), &id);
        answered = true;
    });
    // The user chooses the file as soon as the dialog shows.
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> shown{0};
    std::thread user([&] {
        while (!stop) {
            if (win::GetOpenDialog().kind == win::DialogKind::kSaveFile) {
                shown = (Clock::now() - clicked).count();
                win::EndOpenDialog(win::IDOK, win::FromSystemPath(folder_ + "mine.pdf"));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool done = win::PumpUntil([&] { return answered; }, 120000);
    stop = true;
    user.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(result, RouteResult::kStarted);
    EXPECT_LT(Clock::duration(shown.load()), std::chrono::seconds(1));
    ASSERT_TRUE(WaitForStatus(id, kDownloadFinished));
    EXPECT_TRUE(ReadFile(folder_ + "mine.pdf") == bytes);
}

// A download whose record cannot be stored is not started: no partial
// file, nothing asked of the server, the task fails as a set-up failure
// does, and the user is told the true cause: a full disk as a full disk,
// a store that cannot be made as a permission to check.
TEST_F(RoutesTest, ADownloadWhoseRecordCannotBeStoredIsNotStarted) {
    mirel::test::FullDisk disk;
    if (disk.Folder().empty()) {
        GTEST_SKIP() << "no mount namespace for a full disk here";
    }
    Serve("paper.mr", 1024, 2);
    std::mutex told_lock;
    std::vector<xml_store::StoreNotice> told;
    xml_store::SetStoreNoticeSink([&](const xml_store::StoreNotice& notice) {
        std::lock_guard<std::mutex> lock(told_lock);
        told.push_back(notice);
    });
    const std::string blocked = home_.Tmp() + "/blocked";
    WriteFile(blocked, "a file where the store's folder goes");
    struct Case {
        const char* what;
        std::string store;
        xml_store::StoreNotice::Kind kind;
        const wchar_t* says;
    };
    const Case cases[] = {
        {"full disk", disk.Folder() + "/DownLoad.xml", xml_store::StoreNotice::kDiskFull,
         L"磁盘已满"},
        {"no folder for it", blocked + "/DownLoad.xml", xml_store::StoreNotice::kNotSaved, L"权限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadList list;
        list.SetPath(win::FromSystemPath(c.store));
        DownloadHost host = host_;
        host.list = &list;
        int id = -1;
        ASSERT_EQ(StartPreparedDownload(host, host.user_folder, L"卷", Url("/paper.mr"), &id),
                  RouteResult::kStarted);
        // Whichever thread wrote it, the task has gone on once this returns.
        FlushDownloadRecords(list.Path());
        DownloadTaskInfo task;
        {
            DownloadListGuard guard(list.Lock());
            ASSERT_GE(list.FindIndexById(id), 0);
            task = list.At(static_cast<size_t>(list.FindIndexById(id)));
        }
        EXPECT_EQ(task.status, kDownloadFailed);
        EXPECT_EQ(task.message, "创建任务失败");
        EXPECT_EQ(task.manager, nullptr);
        EXPECT_FALSE(PathExists(folder_ + "卷.mr.temp"));
        EXPECT_FALSE(PathExists(folder_ + "卷.mr"));
        std::lock_guard<std::mutex> lock(told_lock);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().kind, c.kind);
        EXPECT_NE(told.back().Text().find(c.says), std::wstring::npos);
    }
    xml_store::SetStoreNoticeSink(nullptr);
    EXPECT_EQ(service_->CountRequests(Url("/paper.mr")), 0u);
}

// A page asking on its own twenty times a second for a minute, for each
// kind of request the routes refuse with a box or answer with the Save
// dialog: one box shows in the minute, beside the owner (each call returns
// at once, the box still up), the rest are refused without one; a quiet
// minute later, one again. The user's own requests are told every time.
TEST_F(RoutesTest, APagesOwnRequestsShowOneBoxASpanAndTheUsersAreToldEachTime) {
    UseTestClock();
    const std::string outside = home_.Tmp() + "/outside";
    mkdir(outside.c_str(), 0755);
    // Even the superuser cannot make files in /proc/sys.
    std::string read_only = "/proc/sys";
    std::wstring read_only_home = L"/proc";
    if (geteuid() != 0) {
        read_only = folder_ + "ro";
        mkdir(read_only.c_str(), 0555);
        read_only_home = page_.user_folder;
    }
    // Deeper than Grablet's paths go.
    const std::string deep = folder_ + std::string(200, 'd');
    mkdir(deep.c_str(), 0755);
    const std::wstring home = page_.user_folder;
    struct Kind {
        const char* what;
        std::function<RouteResult(DownloadHost)> ask;
    };
    const Kind kinds[] = {
        {"folder outside",
         [&](DownloadHost h) {
             return StartPreparedDownload(h, win::FromSystemPath(outside), L"p", Url("/p.mr"));
         }},
        {"name with a control character",
         [&](DownloadHost h) { return StartPreparedDownload(h, home, L"a\x01b", Url("/p.mr")); }},
        {"folder not writable",
         [&](DownloadHost h) {
             h.user_folder = read_only_home;
             return StartPreparedDownload(h, win::FromSystemPath(read_only), L"p", Url("/p.mr"));
         }},
        {"path too long",
         [&](DownloadHost h) {
             return StartPreparedDownload(h, win::FromSystemPath(deep), L"p", Url("/p.mr"));
         }},
        {"Save dialog",
         [&](DownloadHost h) {
             return StartDownloadWithDialog(h, SaveFilters::kPage, L"a.pdf", L".pdf",
                                            Url("/a.pdf"));
         }},
    };
    // Whether a page's box is up: closed (or cancelled) as soon as it shows,
    // so that only the span keeps the next one away.
    auto box_shown = [&] {
        if (!prompts_.PageBoxShown()) {
            return false;
        }
        if (win::HWND box = win::FindWindowW(L"CGmPromptsWnd", nullptr)) {
            win::PostMessageW(box, win::WM_CLOSE, 1, 0);
        } else {
            win::EndOpenDialog(win::IDCANCEL);
        }
        EXPECT_TRUE(win::PumpUntil([&] { return !prompts_.PageBoxShown(); }, 10000));
        return true;
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        int boxes = 0;
        for (int tick = 0; tick < 60 * 20; ++tick) {
            const RouteResult result = kind.ask(page_);
            EXPECT_TRUE(result == RouteResult::kRefused || result == RouteResult::kPending);
            boxes += box_shown() ? 1 : 0;
            Skip(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(list_.Count(), 0u);
        Skip(PageAddBound::kSpan);
    }
    // The user's requests, two of each refusal: a prompt each time.
    for (size_t k = 0; k + 1 < std::size(kinds); ++k) {
        for (int twice = 0; twice < 2; ++twice) {
            const size_t told = LogCount(LogFile(), L"download prompt: ");
            AnswerNextPrompt();
            EXPECT_EQ(kinds[k].ask(host_), RouteResult::kRefused) << kinds[k].what;
            EXPECT_EQ(LogCount(LogFile(), L"download prompt: "), told + 1)
                << kinds[k].what << ", time " << twice + 1;
        }
    }
    EXPECT_EQ(list_.Count(), 0u);
}

TEST_F(RoutesTest, TheDialogOpensOnTheTypeOfTheExtension) {
    struct Case {
        std::wstring extension;
        int browser;
        int page;
    };
    const std::vector<Case> cases = {
        {L".mr", 1, 1},  {L".MR", 1, 1},   {L".doc", 2, 2}, {L".DOCX", 2, 2},
        {L".pdf", 3, 3}, {L".PDF", 3, 3},  {L".txt", 4, 4}, {L".TXT", 4, 4},
        {L".ppt", 5, 5}, {L".pptx", 5, 5}, {L".xls", 5, 6}, {L".xlsx", 5, 6},
        {L".zip", 5, 7}, {L"", 5, 7},      {L".Pdf", 5, 7}, {L".PPT", 5, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveFilterIndex(SaveFilters::kBrowser, c.extension), c.browser) << c.extension;
        EXPECT_EQ(SaveFilterIndex(SaveFilters::kPage, c.extension), c.page) << c.extension;
    }
    EXPECT_EQ(StripPathParts(L"../a/..\\b..c"), L"abc");
}

TEST(DownloadNames, PathPartsTakenOutInOneReading) {
    struct Case {
        const wchar_t* name;
        const wchar_t* stripped;
    };
    const Case cases[] = {
        {L"...", L"."},       {L"....", L""},         {L"./.", L""},
        {L"a.b", L"a.b"},     {L"a..b...c", L"ab.c"}, {L"../../x.mr", L"x.mr"},
        {L".\\.\\.x", L".x"}, {L"卷.mr.", L"卷.mr."}, {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripPathParts(c.name), c.stripped) << c.name;
    }
    // A page's name of 100 KB of dots, odd and even.
    EXPECT_EQ(StripPathParts(std::wstring(100 * 1024 + 1, L'.') + L"x"), L".x");
    EXPECT_EQ(StripPathParts(std::wstring(100 * 1024, L'.') + L"x"), L"x");
}

}  // namespace
}  // namespace transfer_test

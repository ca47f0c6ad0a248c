// What the user does in the download manager: open a file or its folder
// through the desktop, pause and resume, delete one task, clear the list.
#include <fcntl.h>
#include <gio/gio.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "common/sysutil/text_conversion.h"
#include "common/xmlstore/xml_store.h"
#include "desk/core/messages/message_store.h"
#include "desk/transfer/download_list.h"
#include "desk/transfer/download_queue.h"
#include "desk/transfer/download_routes.h"
#include "desk/transfer/download_sequences.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/download_store_writer.h"
#include "desk/transfer/task_files.h"
#include "desk/transfer_windows/download/download_files.h"
#include "desk/transfer_windows/download/download_texts.h"
#include "desk/transfer_windows/download/tests/download_fixture.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace download_test {
namespace {

const std::wstring kFileMissing = L"此文件不存在,可能被删除或是移动到其他位置！";
const std::wstring kFolderMissing = L"文件夹打开失败，请检查目录是否存在！";
const std::wstring kFileInUse = L"当前文件正在被占用，请关闭之后再删除！";

// Keeps a downloaded file from being deleted, whoever runs the test: the
// immutable flag where the test may set it (the superuser), else its
// folder taking no change. Undone when it goes.
class Undeletable {
public:
    explicit Undeletable(const std::string& path) : path_(path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
        if (!immutable_)
            chmod(Folder().c_str(), 0555);
    }
    ~Undeletable() {
        if (!immutable_) {
            chmod(Folder().c_str(), 0755);
            return;
        }
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

private:
    std::string Folder() const { return path_.substr(0, path_.rfind('/')); }
    std::string path_;
    bool immutable_ = false;
};

class DownloadActionsTest : public DownloadWindowTest {
protected:
    bool WaitForPartial(const std::string& name, size_t bytes) {
        return PumpUntil([&] { return ReadFile(Folder() + name + ".temp").size() >= bytes; });
    }
    // A download that receives `first` bytes and then waits; its id.
    int StalledTask(const std::string& name, size_t size, size_t first, std::string* bytes) {
        *bytes = MakeBytes(size, static_cast<unsigned>(name.size()));
        Serve(name, *bytes);
        EXPECT_TRUE(SetRule(R"({"path": "/)" + name + R"(", "file": ")" + name +
                            R"(", "stall_after": )" + std::to_string(first) +
                            R"(, "stall_seconds": 3600, "times": 2})"));
        Manager();
        const int id = StartTask(name);
        EXPECT_TRUE(WaitForPartial(name, first));
        EXPECT_TRUE(PumpUntil([&] { return Manager().FindRowIndexById(id) >= 0; }));
        return id;
    }

    bool BackgroundShown() {
        return Manager().GetPaintManager()->FindControl(L"VerticalLayoutBK")->IsVisible();
    }
};

TEST_F(DownloadActionsTest, OpenFileAndFolderReachTheDesktopOpener) {
    const std::string log = InstallFakeOpener();
    WriteFile(Folder() + "试卷 1.mr", "paper");
    const DownloadTaskInfo paper = ListedTask("试卷 1.mr", 100, kDownloadFinished, 5);

    ClickRow(paper.id, L"ButtonFile");
    ASSERT_TRUE(PumpUntil([&] { return PathExists(log); }));
    EXPECT_EQ(ReadFile(log), Folder() + "试卷 1.mr\n");  // one argument, as it stands
    unlink(log.c_str());
    ClickRow(paper.id, L"ButtonFolder");
    ASSERT_TRUE(PumpUntil([&] { return PathExists(log); }));
    EXPECT_EQ(ReadFile(log), Folder().substr(0, Folder().size() - 1) + "\n");
    unlink(log.c_str());

    // A file moved away, a folder gone: the prompts, and no opener.
    unlink((Folder() + "试卷 1.mr").c_str());
    std::wstring prompt;
    AnswerPrompt(&prompt);
    ClickRow(paper.id, L"ButtonFile");
    EXPECT_EQ(prompt, kFileMissing);
    rmdir(Folder().c_str());
    AnswerPrompt(&prompt);
    ClickRow(paper.id, L"ButtonFolder");
    EXPECT_EQ(prompt, kFolderMissing);
    EXPECT_FALSE(PathExists(log));
}

// Nothing on the desktop can open it: no program for the file's type (a
// paper without the reader, data of a type nobody knows), no file manager
// for the folder, and an xdg-open that has no tool either. The prompt says
// so once the opener's end is known, after the failure itself.
TEST_F(DownloadActionsTest, WhatNothingCanOpenIsToldWithTheReason) {
    // The desktop's programs are only the user's (none, in the test's home).
    const std::string empty = Folder() + "no-programs";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    for (const char* type : {"inode/directory", "application/octet-stream"}) {
        GAppInfo* handler = g_app_info_get_default_for_type(type, FALSE);
        if (handler) {
            g_object_unref(handler);
            GTEST_SKIP() << "the desktop already read its programs, and " << type << " has one";
        }
    }
    const std::string log = InstallFakeOpener(3);
    WriteFile(Folder() + "a.mr", "paper");
    WriteFile(Folder() + "data.unknown-type", std::string("\x00\x01\x02\xff", 4));
    const std::string folder = Folder().substr(0, Folder().size() - 1);
    struct Case {
        const char* name;
        const wchar_t* button;
        std::string opened;  // what xdg-open was asked for
        std::wstring prompt;
    } const cases[] = {
        {"a.mr", L"ButtonFile", Folder() + "a.mr",
         L"文件打开失败！试卷要用 MirelReader 打开，请重新安装 MirelDesk 后再试。"},
        {"data.unknown-type", L"ButtonFile", Folder() + "data.unknown-type",
         L"文件打开失败！系统里没有登记能打开这类文件的程序，请安装一个能打开它的程序后再试。"},
        {"data.unknown-type", L"ButtonFolder", folder,
         L"文件夹打开失败！系统里没有能显示文件夹的文件管理器，请安装一个文件管理器后再试。"},
    };
    const int paper = ListedTask("a.mr", 100, kDownloadFinished, 5).id;
    const int data = ListedTask("data.unknown-type", 100, kDownloadFinished, 4).id;
    for (const Case& c : cases) {
        SCOPED_TRACE(win::FromSystemPath(c.opened) + L" " + c.button);
        unlink(log.c_str());
        std::wstring prompt;
        AnswerPrompt(&prompt);
        ClickRow(c.name == std::string("a.mr") ? paper : data, c.button);
        ASSERT_TRUE(PumpUntil([&] { return !prompt.empty(); }));
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(ReadFile(log), c.opened + "\n");
    }
}

TEST_F(DownloadActionsTest, PauseAndResumeContinueFromThePartialFile) {
    std::string bytes;
    const int id = StalledTask("e.pdf", 2000000, 700000, &bytes);
    ClickRow(id, L"ButtonStopOther");
    EXPECT_EQ(Entry(id).status, kDownloadPaused);
    EXPECT_TRUE(RowControl(id, L"ButtonStartOther")->IsVisible());
    EXPECT_FALSE(RowControl(id, L"ButtonStopOther")->IsVisible());
    EXPECT_NE(Store().find("状态=\"2\""), std::string::npos);
    const size_t held = ReadFile(Folder() + "e.pdf.temp").size();
    EXPECT_GE(held, 700000u);

    // Read before the end of the download can turn the row into a finished one.
    CControlUI* start = RowControl(id, L"ButtonStartOther");
    CControlUI* stop = RowControl(id, L"ButtonStopOther");
    Click(start);
    EXPECT_FALSE(start->IsVisible());
    EXPECT_TRUE(stop->IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFinished; }));
    EXPECT_EQ(ReadFile(Folder() + "e.pdf"), bytes);
    EXPECT_NE(Requests().find("bytes=" + std::to_string(held) + "-"), std::string::npos);
}

// The speed a row shows is what its task does now: a run that fell silent
// shows no speed (Grablet reports nothing while nothing comes), a paused
// task says so, and a resumed one starts from nothing, not from the speed
// of its last run.
TEST_F(DownloadActionsTest, TheSpeedTellsWhatTheTaskDoesNow) {
    std::string bytes;
    const int id = StalledTask("s.pdf", 2000000, 700000, &bytes);
    CControlUI* speed = RowControl(id, L"LabelSpeedOther");
    ASSERT_TRUE(speed);
    const std::wstring none = SpeedText(0);
    // The burst is reported once its second is up; then nothing comes.
    ASSERT_TRUE(PumpUntil([&] {
        const std::wstring shown = speed->GetText();
        return shown != L"0B/s" && shown != none;
    })) << WideToUtf8(speed->GetText());
    const std::wstring burst = speed->GetText();
    EXPECT_TRUE(PumpUntil([&] { return speed->GetText() == none; }))
        << "still " << WideToUtf8(burst);
    EXPECT_EQ(Entry(id).status, kDownloadRunning) << "the run still waits for its bytes";

    ClickRow(id, L"ButtonStopOther");
    EXPECT_EQ(std::wstring(speed->GetText()), L"已暂停");
    ClickRow(id, L"ButtonStartOther");
    EXPECT_EQ(std::wstring(speed->GetText()), L"0B/s");
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFinished; }));
    EXPECT_EQ(ReadFile(Folder() + "s.pdf"), bytes);
}

// Past the bound on downloads at once, a new download waits with the row of
// a running one. Pausing a running download gives its place to the oldest
// waiting one; a waiting download the user pauses stays out of the queue
// when a delete frees another place.
TEST_F(DownloadActionsTest, PauseAndDeleteGiveTheirPlacesToWaitingDownloadsOnly) {
    ASSERT_TRUE(SetRule(R"({"path": "/w*", "stall": true})"));
    Manager();
    std::vector<int> ids;
    for (int i = 0; i < kDownloadsAtOnce + 2; ++i) {
        const std::string name = "w" + std::to_string(i) + ".pdf";
        Serve(name, MakeBytes(1000, 3));
        ids.push_back(StartTask(name));
    }
    const int first_waiting = ids[kDownloadsAtOnce];
    const int last_waiting = ids[kDownloadsAtOnce + 1];
    // A task takes its place once its record is stored, on the store's
    // worker: the places are settled when every record is.
    ASSERT_TRUE(PumpUntil([&] {
        return Manager().FindRowIndexById(last_waiting) >= 0 &&
               std::none_of(ids.begin(), ids.end(),
                            [&](int id) { return Entry(id).recordPending; });
    }));
    ASSERT_NE(Entry(ids[2]).manager, nullptr);
    EXPECT_EQ(Entry(first_waiting).manager, nullptr);
    EXPECT_TRUE(RowControl(first_waiting, L"ButtonStopOther")->IsVisible());
    EXPECT_FALSE(RowControl(first_waiting, L"ButtonStartOther")->IsVisible());

    // New rows go on top: the ones clicked are those in sight.
    ClickRow(ids[2], L"ButtonStopOther");
    EXPECT_EQ(Entry(ids[2]).status, kDownloadPaused);
    EXPECT_NE(Entry(first_waiting).manager, nullptr);
    EXPECT_EQ(Entry(last_waiting).manager, nullptr);

    ClickRow(last_waiting, L"ButtonStopOther");
    EXPECT_EQ(Entry(last_waiting).status, kDownloadPaused);
    AnswerQuestion(true, true);
    ClickRow(first_waiting, L"ButtonDeleteNoComOther");
    EXPECT_EQ(Entry(first_waiting).status, kDownloadRemoved);
    EXPECT_EQ(Entry(last_waiting).manager, nullptr);
    EXPECT_EQ(Entry(last_waiting).status, kDownloadPaused);

    // Resumed, it takes the free place.
    ClickRow(last_waiting, L"ButtonStartOther");
    EXPECT_NE(Entry(last_waiting).manager, nullptr);
    DownloadListGuard guard(list_.Lock());
    EXPECT_EQ(RunningDownloads(list_), kDownloadsAtOnce);
}

// A task Grablet cannot take (a name outside its code page) says so where a
// failure shows, and keeps its start button.
TEST_F(DownloadActionsTest, AResumeThatCannotStartSaysSo) {
    const DownloadTaskInfo task = ListedTask("\xF0\x9F\x98\x80.pdf", 40, kDownloadPaused, 100);
    ClickRow(task.id, L"ButtonStartOther");
    auto* size = dynamic_cast<CLabelUI*>(RowControl(task.id, L"LabelSizeOther"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetText(), L"创建任务失败");
    EXPECT_EQ(size->GetTextColor(), 0xFFFF0000u);
    EXPECT_TRUE(RowControl(task.id, L"ButtonStartOther")->IsVisible());
    EXPECT_EQ(Entry(task.id).status, kDownloadPaused);
}

TEST_F(DownloadActionsTest, DeletingARunningDownloadStopsItAndTakesThePartialFile) {
    std::string bytes;
    const int id = StalledTask("f.pdf", 2000000, 500000, &bytes);
    AnswerQuestion(true, true);
    ClickRow(id, L"ButtonDeleteNoComOther");
    EXPECT_EQ(Question(), L"任务正在下载，你确认删除吗？");
    EXPECT_EQ(Entry(id).status, kDownloadRemoved);
    EXPECT_FALSE(RowVisible(id));
    EXPECT_TRUE(BackgroundShown());
    EXPECT_FALSE(PathExists(Folder() + "f.pdf.temp"));
    EXPECT_EQ(Store().find("f.pdf"), std::string::npos);
}

// While the user is asked whether a download goes, it keeps its place and
// its name: a run that ends meanwhile does not drop a waiting download from
// its queue, and a new download of the same name gets a name of its own
// (here only the list holds it: the failed run's empty partial file went).
// Taken back, the waiting download starts in the place it kept.
TEST_F(DownloadActionsTest, ADeleteTakenBackKeepsTheTasksPlaceAndName) {
    Manager();
    const int failed = StartTask("same.pdf");  // nothing served
    ASSERT_TRUE(PumpUntil([&] { return Entry(failed).status == kDownloadFailed; }));
    ASSERT_FALSE(PathExists(Folder() + "same.pdf.temp"));
    AnswerQuestion(false, false, [&] {
        EXPECT_EQ(MakeDownloadNameFree(&list_, Folder(), "same.pdf"), "same(1).pdf");
    });
    ClickRow(failed, L"ButtonDeleteNoComOther");
    EXPECT_EQ(Entry(failed).status, kDownloadFailed);

    // Every place taken: two runs that wait long, one that ends soon.
    std::vector<int> runs;
    for (const char* name : {"long0.pdf", "long1.pdf", "soon.pdf"}) {
        Serve(name, MakeBytes(5000, 4));
        const bool soon = std::string(name) == "soon.pdf";
        ASSERT_TRUE(SetRule(R"({"path": "/)" + std::string(name) + R"(", "file": ")" + name +
                            R"(", "stall_after": 1000, "stall_seconds": )" + (soon ? "2" : "3600") +
                            "}"));
        runs.push_back(StartTask(name));
    }
    const std::string bytes = MakeBytes(4000, 6);
    Serve("w.pdf", bytes);
    const int waiting = StartTask("w.pdf");
    ASSERT_TRUE(PumpUntil([&] {
        return Manager().FindRowIndexById(waiting) >= 0 && !Entry(waiting).recordPending &&
               std::all_of(runs.begin(), runs.end(),
                           [&](int id) { return Entry(id).manager != nullptr; });
    }));
    ASSERT_EQ(Entry(waiting).manager, nullptr);

    AnswerQuestion(false, false, [&] {
        // The run that ends walks the queue while the question waits.
        EXPECT_TRUE(PumpUntil([&] { return Entry(runs[2]).status == kDownloadFinished; }));
        EXPECT_EQ(Entry(waiting).manager, nullptr) << "started while asked about";
        EXPECT_NE(MakeDownloadNameFree(&list_, Folder(), "w.pdf"), "w.pdf");
    });
    ClickRow(waiting, L"ButtonDeleteNoComOther");
    ASSERT_TRUE(PumpUntil([&] { return Entry(waiting).status == kDownloadFinished; }))
        << "the download taken back never ran";
    EXPECT_EQ(ReadFile(Folder() + "w.pdf"), bytes);
}

// A store that cannot be written (its folder is a file) stops no download:
// the user is told once, and deleting the task's row always takes it away,
// although its record could not be taken out of the store.
TEST_F(DownloadActionsTest, WithAStoreThatCannotBeWrittenTheUserIsToldAndDeleteTakesTheRow) {
    std::mutex told_lock;
    std::vector<xml_store::StoreNotice> told;
    xml_store::SetStoreNoticeSink([&](const xml_store::StoreNotice& notice) {
        std::lock_guard<std::mutex> lock(told_lock);
        told.push_back(notice);
    });
    auto told_count = [&] {
        std::lock_guard<std::mutex> lock(told_lock);
        return told.size();
    };
    const std::string config = store_.substr(0, store_.rfind('/'));
    ASSERT_TRUE(win::CreateSystemDirectoryTree(config.substr(0, config.rfind('/'))));
    WriteFile(config, "a file where the store's folder goes");

    // A download whose record cannot be stored is not started: a file no
    // record names would be listed nowhere and never removed.
    Serve("u.pdf", MakeBytes(2000000, 3));
    Manager();
    const int id = StartTask("u.pdf");
    ASSERT_TRUE(PumpUntil([&] { return Entry(id).status == kDownloadFailed; }));
    ASSERT_TRUE(PumpUntil([&] { return Manager().FindRowIndexById(id) >= 0; }));
    ASSERT_EQ(told_count(), 1u);
    EXPECT_EQ(told[0].kind, xml_store::StoreNotice::kNotSaved);
    // The window tells of the failure with its cause.
    ASSERT_TRUE(PumpUntil([&] { return !notices_.Notices().empty(); }));
    EXPECT_EQ(notices_.Notices().back().first, kDownloadFailedNotice);
    EXPECT_EQ(notices_.Notices().back().second, L"下载列表无法保存，下载没有开始(u.pdf)");
    EXPECT_FALSE(PathExists(Folder() + "u.pdf.temp"));
    EXPECT_FALSE(PathExists(Folder() + "u.pdf"));
    AnswerQuestion(true, true);
    ClickRow(id, L"ButtonDeleteNoComOther");
    EXPECT_EQ(Entry(id).status, kDownloadRemoved);
    EXPECT_FALSE(RowVisible(id));
    EXPECT_TRUE(BackgroundShown());
    EXPECT_EQ(told_count(), 1u) << "told once, not at every save";
    xml_store::SetStoreNoticeSink(nullptr);
}

// Taking a delete back leaves the task as it was.
TEST_F(DownloadActionsTest, CancellingADeleteRestoresThePreviousState) {
    std::string bytes;
    const int running = StalledTask("g.pdf", 1500000, 400000, &bytes);
    AnswerQuestion(false, true);
    ClickRow(running, L"ButtonDeleteNoComOther");
    EXPECT_EQ(Entry(running).status, kDownloadRunning);  // restarted
    EXPECT_TRUE(RowVisible(running));
    ASSERT_TRUE(PumpUntil([&] { return Entry(running).status == kDownloadFinished; }));
    EXPECT_EQ(ReadFile(Folder() + "g.pdf"), bytes);

    for (int status : {kDownloadPaused, kDownloadFailed}) {
        SCOPED_TRACE(status);
        const std::string name = "h" + std::to_string(status) + ".pdf";
        Serve(name, MakeBytes(1000, 9));
        WriteFile(Folder() + name + ".temp", "part");
        const DownloadTaskInfo task = ListedTask(name, 40, status, 1000);
        const size_t requests = CountRequests("/" + name);
        AnswerQuestion(false, false);
        ClickRow(task.id, L"ButtonDeleteNoComOther");
        EXPECT_EQ(Question(), L"确认删除任务？") << "it is not downloading";
        EXPECT_EQ(Entry(task.id).status, status);
        EXPECT_TRUE(RowVisible(task.id));
        EXPECT_EQ(ReadFile(Folder() + name + ".temp"), "part");  // not restarted
        EXPECT_EQ(CountRequests("/" + name), requests);
    }
}

// A run stopped just before it opened its partial file may make it again,
// empty, after the delete: the later sweep takes it, unless a task in the
// list downloads to that file by then.
// A delete with the files takes the partial file its task made (marked as
// the task's, from an earlier run), and leaves what stands at the partial
// name of another task without being its own (a file of the user's),
// telling the user so.
TEST_F(DownloadActionsTest, ADeleteTakesOnlyThePartialFileTheTaskMade) {
    DownloadTaskInfo made = NewTask("own.pdf", Url("own.pdf"), Folder());
    ASSERT_EQ(MakePartialFile(made), PartialFile::kMade);
    WriteFile(Folder() + "own.pdf.temp", "part");
    WriteFile(Folder() + "users.pdf.temp", "the user's");
    const DownloadTaskInfo own = ListedTask("own.pdf", 40, kDownloadPaused, 100);
    const DownloadTaskInfo users = ListedTask("users.pdf", 40, kDownloadPaused, 100);
    AnswerQuestion(true, true);
    ClickRow(own.id, L"ButtonDeleteNoComOther");
    EXPECT_FALSE(PathExists(Folder() + "own.pdf.temp"));
    EXPECT_FALSE(RowVisible(own.id));

    std::wstring prompt;
    AnswerQuestion(true, true);
    AnswerPrompt(&prompt);
    ClickRow(users.id, L"ButtonDeleteNoComOther");
    EXPECT_EQ(ReadFile(Folder() + "users.pdf.temp"), "the user's");
    EXPECT_EQ(prompt, L"没有删除 " + win::FromSystemPath(Folder() + "users.pdf.temp") +
                          L"：无法确认它是下载管理器下载的文件，它留在原处。");
    EXPECT_FALSE(RowVisible(users.id));
    EXPECT_EQ(Store().find("users.pdf"), std::string::npos);
}

TEST_F(DownloadActionsTest, AnMrDocumentStartedNowGoesWithoutAQuestion) {
    std::string bytes;
    const int id = StalledTask("paper.mr", 1500000, 300000, &bytes);
    ASSERT_TRUE(RowControl(id, L"VerticalLayoutNOCompleteMR")->IsVisible());
    ClickRow(id, L"ButtonDeleteNoComMR");
    EXPECT_EQ(Entry(id).status, kDownloadRemoved);
    EXPECT_FALSE(RowVisible(id));
    EXPECT_FALSE(PathExists(Folder() + "paper.mr.temp"));
    EXPECT_EQ(Store().find("paper.mr"), std::string::npos);
}

// A finished download's file goes with its task when the user asks; a
// file the task did not download (a store of an older version listed the
// user's own file as finished) stays, and the user is told so.
TEST_F(DownloadActionsTest, DeletingAFinishedTaskWithAndWithoutItsFile) {
    struct Case {
        bool confirm;
        bool with_file;
        bool downloaded;
        bool file_stays;
        bool task_stays;
    } cases[] = {
        {false, true, true, true, true},
        {true, false, true, true, false},
        {true, true, true, false, false},
        {true, true, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = "done" + std::to_string(n++) + ".txt";
        int id = -1;
        if (c.downloaded) {
            id = FinishedTask(name, "text");
        } else {
            WriteFile(Folder() + name, "text");
            id = ListedTask(name, 100, kDownloadFinished, 4).id;
        }
        std::wstring prompt;
        AnswerQuestion(c.confirm, c.with_file);
        if (!c.downloaded)
            AnswerPrompt(&prompt);
        ClickRow(id, L"ButtonDelete");
        EXPECT_EQ(Question(), L"确认删除任务？");
        EXPECT_EQ(PathExists(Folder() + name), c.file_stays);
        EXPECT_EQ(RowVisible(id), c.task_stays);
        EXPECT_EQ(Store().find(name) != std::string::npos, c.task_stays);
        if (!c.downloaded) {
            EXPECT_EQ(prompt, L"没有删除 " + win::FromSystemPath(Folder() + name) +
                                  L"：无法确认它是下载管理器下载的文件，它留在原处。");
            EXPECT_EQ(ReadFile(Folder() + name), "text");
        }
    }
    // The file in use: the task and its record stay.
    const std::string folder = Folder() + "busy/";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const int busy = FinishedTask("busy.pdf", "busy", folder);
    Undeletable kept(folder + "busy.pdf");
    std::wstring prompt;
    AnswerQuestion(true, true);
    AnswerPrompt(&prompt);
    ClickRow(busy, L"ButtonDelete");
    EXPECT_EQ(prompt, kFileInUse);
    EXPECT_TRUE(RowVisible(busy));
    EXPECT_NE(Store().find("busy.pdf"), std::string::npos);
}

TEST_F(DownloadActionsTest, ClearWithoutTheFilesEmptiesTheListAndKeepsTheFiles) {
    WriteFile(Folder() + "one.pdf", "1");
    WriteFile(Folder() + "two.pdf.temp", "2");
    ListedTask("one.pdf", 100, kDownloadFinished, 1);
    ListedTask("two.pdf", 50, kDownloadPaused, 2);
    AnswerQuestion(true, false);
    Click(Manager().GetPaintManager()->FindControl(L"clearbtn"));
    EXPECT_EQ(Question(), L"确定删除所有的下载任务？");
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_TRUE(BackgroundShown());
    EXPECT_TRUE(Manager().Rows().empty());
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_FALSE(PathExists(win::ToSystemPath(list_.Path())));
    EXPECT_TRUE(PathExists(Folder() + "one.pdf"));
    EXPECT_TRUE(PathExists(Folder() + "two.pdf.temp"));
}

TEST_F(DownloadActionsTest, ClearWithTheFilesKeepsOnlyAFileInUse) {
    const std::string folder = Folder() + "busy/";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const int one = FinishedTask("one.pdf", "1");
    const int busy = FinishedTask("busy.pdf", "busy", folder);
    DownloadTaskInfo made = NewTask("two.pdf", Url("two.pdf"), Folder());
    ASSERT_EQ(MakePartialFile(made), PartialFile::kMade);
    WriteFile(Folder() + "two.pdf.temp", "2");
    const DownloadTaskInfo two = ListedTask("two.pdf", 50, kDownloadPaused, 2);
    Undeletable kept(folder + "busy.pdf");
    std::wstring prompt;
    AnswerQuestion(true, true);
    AnswerPrompt(&prompt);
    Click(Manager().GetPaintManager()->FindControl(L"clearbtn"));
    EXPECT_EQ(prompt, kFileInUse);
    EXPECT_FALSE(PathExists(Folder() + "one.pdf"));
    EXPECT_FALSE(PathExists(Folder() + "two.pdf.temp"));
    EXPECT_FALSE(RowVisible(one));
    EXPECT_FALSE(RowVisible(two.id));
    EXPECT_TRUE(RowVisible(busy));
    EXPECT_EQ(Entry(busy).status, kDownloadFinished);
    EXPECT_FALSE(Manager().IsEmpty());
    const std::string store = Store();
    EXPECT_NE(store.find("busy.pdf"), std::string::npos);
    EXPECT_EQ(store.find("one.pdf"), std::string::npos);
}

// The user's own files at the names of listed tasks, after the next start,
// survive a clear with the files: a download the server refused left its
// record unfinished and no file, and the user then saved a file of that
// name; a store of an older version lists another file of the user's as
// finished. Only the download that the task wrote goes, and the user is
// told of the file kept. A resume of the refused one names the file in its
// way.
TEST_F(DownloadActionsTest, ClearWithTheFilesTakesOnlyTheFilesTheDownloadsWrote) {
    FinishedTask("mine.pdf", MakeBytes(3000, 5));
    const int refused = StartTask("refused.pdf");  // nothing served: the server refuses
    ASSERT_TRUE(PumpUntil([&] { return Entry(refused).status == kDownloadFailed; }));
    ASSERT_TRUE(FlushDownloadRecords(list_.Path()));

    // The next start, with the user's files in place.
    CloseManagerWindow();
    list_.Clear();
    WriteFile(Folder() + "refused.pdf", "the user's own file");
    WriteFile(Folder() + "old.pdf", "another file of the user's");
    DownloadTaskInfo old = NewTask("old.pdf", Url("old.pdf"), Folder());
    old.progress = 100;
    old.status = kDownloadFinished;
    ASSERT_TRUE(SaveDownloadRecord(old, list_.Path()));
    ASSERT_TRUE(LoadDownloadList(list_, list_.Path()));
    std::map<std::string, DownloadTaskInfo> listed;
    for (const DownloadTaskInfo& task : list_.Copy()) listed[task.name] = task;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed["mine.pdf"].status, kDownloadFinished);
    EXPECT_EQ(listed["refused.pdf"].status, kDownloadPaused);
    EXPECT_EQ(listed["old.pdf"].status, kDownloadFinished);

    std::wstring in_the_way;
    AnswerPrompt(&in_the_way);
    ClickRow(listed["refused.pdf"].id, L"ButtonStartOther");
    EXPECT_EQ(in_the_way, L"下载无法继续：" + win::FromSystemPath(Folder() + "refused.pdf") +
                              L" 已经存在，请把它移走或改名后再继续下载。");
    auto* size = dynamic_cast<CLabelUI*>(RowControl(listed["refused.pdf"].id, L"LabelSizeOther"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetText(), L"创建任务失败");
    EXPECT_EQ(Entry(listed["refused.pdf"].id).status, kDownloadPaused);

    std::wstring kept;
    AnswerQuestion(true, true);
    AnswerPrompt(&kept);
    Click(Manager().GetPaintManager()->FindControl(L"clearbtn"));
    EXPECT_EQ(kept, L"没有删除 " + win::FromSystemPath(Folder() + "old.pdf") +
                        L"：无法确认它是下载管理器下载的文件，它留在原处。");
    EXPECT_FALSE(PathExists(Folder() + "mine.pdf"));
    EXPECT_EQ(ReadFile(Folder() + "refused.pdf"), "the user's own file");
    EXPECT_EQ(ReadFile(Folder() + "old.pdf"), "another file of the user's");
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_EQ(list_.Count(), 0u);
}

TEST_F(DownloadActionsTest,
       AFailedPaperIsRetriedUnderANameOfItsOwnAndItsDeleteLeavesTheRetryWhole) {
    DownloadHost host;
    host.user_folder = win::FromSystemPath(Folder());
    host.list = &list_;
    Manager();
    // Nothing is served yet: the first try fails before its first byte, and
    // its empty partial file goes while its row keeps the name.
    int failed = -1;
    ASSERT_EQ(StartPreparedDownload(host, host.user_folder, L"期中试卷", Url("paper.mr"), &failed),
              RouteResult::kStarted);
    ASSERT_TRUE(PumpUntil([&] { return Entry(failed).status == kDownloadFailed; }));
    const std::string failed_name = Entry(failed).name;
    EXPECT_TRUE(RowControl(failed, L"VerticalLayoutNOCompleteOtherMR")->IsVisible());
    EXPECT_TRUE(RowControl(failed, L"ButtonStartOtherMR")->IsVisible()) << "no way to resume";

    const std::string bytes = MakeBytes(600000, 9);
    Serve("paper.mr", bytes);
    ASSERT_TRUE(SetRule(
        R"({"path": "/paper.mr", "file": "paper.mr", "stall_after": 200000, "stall_seconds": 1, "times": 2})"));
    int retry = -1;
    ASSERT_EQ(StartPreparedDownload(host, host.user_folder, L"期中试卷", Url("paper.mr"), &retry),
              RouteResult::kStarted);
    const std::string retry_name = Entry(retry).name;
    EXPECT_NE(retry_name, failed_name);
    ASSERT_TRUE(WaitForPartial(retry_name, 200000));

    AnswerQuestion(true, true);
    ClickRow(failed, L"ButtonDeleteNoComOtherMR");
    EXPECT_EQ(Question(), L"确认删除任务？") << "a failed paper is not downloading";
    EXPECT_EQ(Entry(failed).status, kDownloadRemoved);
    ASSERT_TRUE(PumpUntil([&] { return Entry(retry).status == kDownloadFinished; }));
    EXPECT_TRUE(ReadFile(Folder() + retry_name) == bytes) << "the retry's file is not whole";
    EXPECT_NE(Store().find("文件名=\"" + retry_name + "\""), std::string::npos);
    EXPECT_EQ(Store().find("文件名=\"" + failed_name + "\""), std::string::npos);
}

}  // namespace
}  // namespace download_test

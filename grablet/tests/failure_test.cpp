// Runs that fail: each ends with one defined report and leaves the files as
// they were (the temporary file keeps every byte it had).
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <functional>

#include "grablet/tests/grablet_fixture.h"

namespace grablet_test {
namespace {

// The task made exactly one report, the set-up failure.
void ExpectOnlySetUpFailure(int id, const std::string& extension) {
    auto reports = ReportLog::Get().For(id);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, kCreateTaskFailed);
    EXPECT_EQ(reports[0].percent, 100);
    EXPECT_EQ(reports[0].speed, 0);
    EXPECT_EQ(reports[0].id, id);
    EXPECT_EQ(reports[0].extension, extension);
}

using FailureTest = GrabletTest;

TEST_F(FailureTest, SetUpFailuresReportOnlyTheFailureAndKeepTheFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;  // in the order set; the last set is tried first
        size_t temp_bytes;               // of the file already in the temporary file
    };
    const std::string probe_ok = R"({"path": "/f.bin", "file": "f.bin", "times": 1})";
    const Case cases[] = {
        {"probe 404", {R"({"path": "/f.bin", "status": 404, "body": "not found"})"}, 0},
        {"probe 500", {R"({"path": "/f.bin", "status": 500, "body": "oops"})"}, 0},
        {"probe without length",
         {R"({"path": "/f.bin", "file": "f.bin", "headers": {"Content-Length": ""}})"},
         0},
        {"ranged 404", {R"({"path": "/f.bin", "status": 404, "body": "gone"})", probe_ok}, 300},
        {"ranged 500",
         {R"({"path": "/f.bin", "status": 500, "body": "error page"})", probe_ok},
         300},
        {"ranged 302",
         {R"({"path": "/f.bin", "status": 302, "body": "moved", "headers": {"Location": "/x"}})",
          probe_ok},
         300},
        {"ranged 206 from the wrong offset",
         {R"({"path": "/f.bin", "status": 206, "file": "f.bin", "headers": {"Content-Range": "bytes 0-999/1000"}})",
          probe_ok},
         300},
        {"ranged length not what is missing",
         {R"({"path": "/f.bin", "file": "f.bin", "content_length": 500})", probe_ok},
         300},
        {"probe header over 64 KiB",
         {R"({"path": "/f.bin", "file": "f.bin", "header_padding": 70000})"},
         0},
        // Replies that would store other bytes than the file's.
        {"ranged reply chunked despite its length",
         {R"({"path": "/f.bin", "file": "f.bin", "chunked": true})", probe_ok},
         300},
        {"two lengths, the first shorter",
         {R"({"path": "/f.bin", "file": "f.bin", "content_length": [500, 1000]})"},
         0},
        {"ranged 206 of a file of another size",
         {R"({"path": "/f.bin", "file": "f.bin", "range_total": 5000})"},
         300},
        {"ranged 206 without Content-Range",
         {R"({"path": "/f.bin", "file": "f.bin", "no_content_range": true})", probe_ok},
         300},
        {"temporary file already whole", {}, 1000},
    };
    const std::string data = MakeBytes(1000, 7);
    Serve("f.bin", data);
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(service_->Reset());
        for (const std::string& rule : c.rules) {
            ASSERT_TRUE(SetRule(rule));
        }
        const std::string temp = data.substr(0, c.temp_bytes);
        WriteFile(TempPath("f.bin"), temp);
        auto task = Start(++id, "f.bin");
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1));
        task.reset();  // waits for the run's threads: nothing more can come
        ExpectOnlySetUpFailure(id, ".bin");
        EXPECT_EQ(ReadFile(TempPath("f.bin")), temp);
        EXPECT_FALSE(PathExists(FinalPath("f.bin")));
    }
}

TEST_F(FailureTest, AnExistingFinalFileIsNeverReplaced) {
    const std::string data = MakeBytes(1000, 8);
    Serve("kept.bin", data);
    WriteFile(FinalPath("kept.bin"), "the user's own file");
    WriteFile(TempPath("kept.bin"), data.substr(0, 100));
    auto task = Start(120, "kept.bin");
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(120, 1));
    task.reset();
    ExpectOnlySetUpFailure(120, ".bin");
    EXPECT_EQ(ReadFile(FinalPath("kept.bin")), "the user's own file");
    EXPECT_EQ(ReadFile(TempPath("kept.bin")), data.substr(0, 100));
}

// What stands in the temporary file's place is written only when it is a
// plain file of the user's: a link is never followed (the bytes would grow
// another file and the final name would become the link), a pipe never
// waited on, a file of another user never taken over.
TEST_F(FailureTest, OnlyAPlainTemporaryFileOfTheUsersIsWritten) {
    const std::string data = MakeBytes(1000, 10);
    Serve("p.bin", data);
    const std::string other = home_.Tmp() + "/other.txt";
    const std::string gone = home_.Tmp() + "/gone.txt";
    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: cannot be made here
    };
    const Case cases[] = {
        {"a link to another file",
         [&] { return symlink(other.c_str(), TempPath("p.bin").c_str()) == 0; }},
        {"a link to nothing yet",
         [&] { return symlink(gone.c_str(), TempPath("p.bin").c_str()) == 0; }},
        // Only an administrator can give a file away.
        {"a file of another user",
         [&] {
             WriteFile(TempPath("p.bin"), data.substr(0, 100));
             return chown(TempPath("p.bin").c_str(), 65534, 65534) == 0;
         }},
        {"a pipe", [&] { return mkfifo(TempPath("p.bin").c_str(), 0600) == 0; }},
    };
    int id = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(other, "the user's other file");
        unlink(gone.c_str());
        unlink(TempPath("p.bin").c_str());
        if (!c.plant()) {
            continue;
        }
        auto task = NewTask(++id, "p.bin", false);
        task->CreateDownLoadTask(Url("p.bin").c_str(), Folder().c_str(), "p.bin", true);
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1));
        task.reset();
        ExpectOnlySetUpFailure(id, ".bin");
        EXPECT_EQ(ReadFile(other), "the user's other file");
        EXPECT_FALSE(PathExists(gone));
        struct stat info;
        EXPECT_NE(lstat(FinalPath("p.bin").c_str(), &info), 0) << "the final name was made";
    }
}

TEST_F(FailureTest, AFinalNameTakenDuringTheDownloadFailsTheMove) {
    const std::string data = MakeBytes(4000, 9);
    Serve("race.bin", data);
    auto task = StartStalled(130, "race.bin", 500, 2);
    ASSERT_TRUE(task);
    WriteFile(FinalPath("race.bin"), "arrived meanwhile");
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(130, 1, &last));
    EXPECT_EQ(last.message, kDownloadFailed);
    EXPECT_EQ(ReadFile(FinalPath("race.bin")), "arrived meanwhile");
    EXPECT_TRUE(ReadFile(TempPath("race.bin")) == data) << "the temporary file lost bytes";
}

TEST_F(FailureTest, ASilentServerEndsTheRunAfterTheTimeOut) {
    setenv("MIREL_GRABLET_TIMEOUT", "1", 1);
    struct Case {
        const char* what;
        std::vector<std::string> rules;  // the last set is tried first
        const char* message;
        int percent;
        size_t temp_bytes;
    };
    // A header of some 2,000 bytes, each a little less than the time-out
    // after the one before.
    const std::string dripped =
        R"({"path": "/slow.bin", "file": "slow.bin", "drip_header": 0.3, "header_padding": 2000})";
    const Case cases[] = {
        {"silent in the body",
         {R"({"path": "/slow.bin", "file": "slow.bin", "stall_after": 1000, "times": 2})"},
         kDownloadFailed,
         25,
         1000},
        {"silent before the header",
         {R"({"path": "/slow.bin", "stall": true})"},
         kCreateTaskFailed,
         100,
         0},
        {"probe header dripped", {dripped}, kCreateTaskFailed, 100, 0},
        {"ranged header dripped",
         {dripped, R"({"path": "/slow.bin", "file": "slow.bin", "times": 1})"},
         kCreateTaskFailed,
         100,
         0},
    };
    const std::string data = MakeBytes(4000, 10);
    Serve("slow.bin", data);
    int id = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(service_->Reset());
        for (const std::string& rule : c.rules) {
            ASSERT_TRUE(SetRule(rule));
        }
        WriteFile(TempPath("slow.bin"), "");
        auto task = Start(++id, "slow.bin");
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        task.reset();
        // One end; a silence longer than a second may also bring the
        // once-a-second progress report before it.
        const std::vector<Report> reports = ReportLog::Get().For(id);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(
            std::count_if(reports.begin(), reports.end(), [](const Report& r) { return r.Ends(); }),
            1);
        EXPECT_TRUE(reports.back().Ends());
        EXPECT_EQ(last.message, c.message);
        EXPECT_EQ(last.percent, c.percent);
        EXPECT_EQ(ReadFile(TempPath("slow.bin")), data.substr(0, c.temp_bytes));
    }
}

TEST_F(FailureTest, BadInputGetsADefinedFailure) {
    Serve("data.bin", MakeBytes(2000, 11));
    WriteFile(home_.Tmp() + "/plain-file", "not a folder");
    // Local paths of 250 bytes (the longest allowed) and of 251.
    auto name_for_length = [&](size_t length) {
        return std::string(length - Folder().size() - 4, 'n') + ".bin";
    };
    ASSERT_LT(Folder().size() + 8, 250u);
    struct Case {
        std::string what;
        std::string url;
        std::string folder;
        std::string name;
        std::string extension;  // of the failure report; "ok" when the download works
    };
    const Case cases[] = {
        {"not a URL", "not a url", Folder(), "a.bin", ""},
        {"port where nothing listens", "http://" + Host() + ":8080/data.bin", Folder(), "b.bin",
         ""},
        {"unreachable host", "http://127.255.0.1/data.bin", Folder(), "c.bin", ""},
        {"line break in the URL", Url("data.bin") + "\r\nX-Injected: 1", Folder(), "d.bin", ""},
        {"URL over 1,023 bytes", Url("data.bin?" + std::string(1010, 'q')), Folder(), "e.bin", ""},
        {"missing folder", Url("data.bin"), Folder() + "missing/", "f.bin", ".bin"},
        {"folder that is a file", Url("data.bin"), home_.Tmp() + "/plain-file/", "g.bin", ".bin"},
        {"path of 251 bytes", Url("data.bin"), Folder(), name_for_length(251), ".bin"},
        {"path of 250 bytes", Url("data.bin"), Folder(), name_for_length(250), "ok"},
    };
    int id = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool has_folder = c.folder == Folder() && c.extension != "ok";
        if (has_folder) {
            WriteFile(TempPath(c.name), "partial");
        }
        auto task = NewTask(++id, c.name, false);
        task->CreateDownLoadTask(c.url.c_str(), c.folder.c_str(), c.name.c_str(), true);
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        task.reset();
        if (c.extension == "ok") {
            EXPECT_EQ(last.message, "");
            EXPECT_EQ(last.percent, 100);
            EXPECT_TRUE(PathExists(FinalPath(c.name)));
            continue;
        }
        ExpectOnlySetUpFailure(id, c.extension);
        if (has_folder) {
            EXPECT_EQ(ReadFile(TempPath(c.name)), "partial");
            EXPECT_FALSE(PathExists(FinalPath(c.name)));
        }
    }
    // Nothing that would have broken the request apart reached the service.
    for (const CapturedRequest& request : Requests()) {
        EXPECT_EQ(request.headers.count("X-Injected"), 0u);
    }
}

// A task with a byte bound against a server whose reply declares more (an
// endless body of 4 GB among them): refused before a byte is written. A
// file of exactly the bound arrives whole.
TEST_F(FailureTest, AReplyPastTheTasksBoundWritesNothing) {
    const std::string data = MakeBytes(5000, 12);
    Serve("bounded.bin", data);
    ASSERT_TRUE(SetRule(R"({"path": "/endless.bin", "body": "0123456789abcdef",
                           "repeat_to": 4000000000})"));
    struct Case {
        int id;
        const char* name;
        uint32_t bound;
        bool arrives;
    };
    const Case cases[] = {
        {170, "endless.bin", 1u << 20, false},
        {171, "bounded.bin", 4999, false},
        {172, "bounded.bin", 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::remove(FinalPath(c.name).c_str());
        auto task = NewTask(c.id, c.name);
        task->SetMaxBytes(c.bound);
        task->CreateDownLoadTask(Url(c.name).c_str(), Folder().c_str(), c.name, true);
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(c.id, 1));
        task.reset();
        if (c.arrives) {
            EXPECT_EQ(ReadFile(FinalPath(c.name)), data);
            continue;
        }
        ExpectOnlySetUpFailure(c.id, ".bin");
        EXPECT_EQ(ReadFile(TempPath(c.name)), "");
    }
}

// The disk fills during the download (here the process's file size limit,
// which fails a write as a full disk does): the failure is reported, the
// partial file keeps what was written, and once there is room again the
// task resumes from it to the whole file.
TEST_F(FailureTest, AFullDiskFailsTheDownloadAndItResumesOnceThereIsRoom) {
    const std::string data = MakeBytes(1 << 20, 13);
    Serve("big.bin", data);
    auto task = NewTask(180, "big.bin");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 200 * 1024;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    task->CreateDownLoadTask(Url("big.bin").c_str(), Folder().c_str(), "big.bin", true);
    Report failure;
    const bool ended = ReportLog::Get().WaitForEnds(180, 1, &failure);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(ended);
    EXPECT_EQ(failure.message, kDownloadFailed);
    const std::string partial = ReadFile(TempPath("big.bin"));
    EXPECT_EQ(partial.size(), small.rlim_cur);
    EXPECT_TRUE(partial == data.substr(0, partial.size())) << "the partial file differs";
    EXPECT_FALSE(PathExists(FinalPath("big.bin")));

    task->StartTask();
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(180, 2, &last));
    task.reset();
    EXPECT_EQ(last.message, "");
    EXPECT_EQ(last.percent, 100);
    EXPECT_TRUE(ReadFile(FinalPath("big.bin")) == data) << "the file differs";
    EXPECT_FALSE(PathExists(TempPath("big.bin")));
    const std::vector<CapturedRequest> requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Header("Range"), "bytes=" + std::to_string(partial.size()) + "-");
}

TEST_F(FailureTest, EmptyTextsStartNothing) {
    Serve("data.bin", "x");
    const std::string url = Url("data.bin");
    const std::string folder = Folder();
    struct Case {
        const char* url;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"", folder.c_str(), "a.bin"},
        {url.c_str(), "", "a.bin"},
        {url.c_str(), folder.c_str(), ""},
        {nullptr, folder.c_str(), "a.bin"},
    };
    for (const Case& c : cases) {
        auto task = NewTask(160, "a.bin");
        task->CreateDownLoadTask(c.url, c.folder, c.name, true);
        task->StartTask();  // nothing stored, nothing to start
        EXPECT_FALSE(task->getTaskStatus());
        EXPECT_FALSE(task->PauseTask());
    }
    EXPECT_TRUE(ReportLog::Get().For(160).empty());
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace grablet_test

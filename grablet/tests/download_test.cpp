// Downloads that succeed: whole files, resumes after cut connections, and
// replies that bend the rules without breaking the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "grablet/tests/grablet_fixture.h"

namespace grablet_test {
namespace {

void ExpectCompleted(const Report& last, size_t size, const std::string& extension) {
    EXPECT_EQ(last.message, "");
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(last.speed, 0);
    EXPECT_EQ(last.total, size);
    EXPECT_EQ(last.extension, extension);
}

// Every report of a task carries its id and empty reserved texts.
void ExpectWellFormed(int id) {
    for (const Report& report : ReportLog::Get().For(id)) {
        EXPECT_EQ(report.id, id);
        EXPECT_EQ(report.reserved1, "");
        EXPECT_EQ(report.reserved2, "");
    }
    EXPECT_FALSE(ReportLog::Get().Overlapped(id));
}

using DownloadTest = GrabletTest;

TEST_F(DownloadTest, WholeFileArrivesUnderItsFinalName) {
    struct Case {
        const char* served;
        const char* local;       // GBK, as the caller passes it
        const char* final_name;  // on disk, UTF-8
        const char* extension;
    };
    const Case cases[] = {
        {"paper.bin", "paper.bin", "paper.bin", ".bin"},
        {"README", "README", "README", ".README"},
        // 试卷.mr
        {"paper.mr", "\xCA\xD4\xBE\xED.mr", "\xE8\xAF\x95\xE5\x8D\xB7.mr", ".mr"},
    };
    const std::string data = MakeBytes(300 * 1024 + 17, 1);
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        Serve(c.served, data);
        WriteFile(Folder() + c.final_name + ".temp", "");
        auto task = NewTask(++id, c.final_name, false);
        task->CreateDownLoadTask(Url(c.served).c_str(), Folder().c_str(), c.local, true);
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        ExpectCompleted(last, data.size(), c.extension);
        ExpectWellFormed(id);
        EXPECT_TRUE(ReadFile(FinalPath(c.final_name)) == data) << "the file differs";
        EXPECT_FALSE(PathExists(TempPath(c.final_name)));
    }

    // A probe and a ranged request per download, in the request form the
    // service's logs know.
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (const CapturedRequest& request : {requests[0], requests[1]}) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, Url("paper.bin"));
        EXPECT_EQ(request.Header("Host"), Host());
        EXPECT_EQ(request.Header("Accept"), "");
        EXPECT_EQ(request.Header("Referer"), "http://" + Host() + "/paper.bin/");
        EXPECT_EQ(request.Header("User-Agent"),
                  "Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt; DTS Agent;)");
        EXPECT_EQ(request.Header("Range"), "bytes=0-");
    }
}

TEST_F(DownloadTest, RequestLineKeepsTheUrlAndRefererNamesItsFolder) {
    Serve("data.bin", MakeBytes(5000, 2));
    ASSERT_TRUE(SetRule(R"({"path": "/*", "file": "data.bin"})"));
    struct Case {
        std::string path;
        std::string referer_path;
    };
    const Case cases[] = {
        {"dir/sub/f.bin", "dir/sub/"},
        {"f.bin", "f.bin/"},
        {"dir/f.bin?x=1", "dir/"},
        {"dir/f.bin?u=a/b", "dir/f.bin?u=a/"},
        // 资料/f.bin in GBK; the Referer carries the folder in UTF-8.
        {"\xD7\xCA\xC1\xCF/f.bin", "\xE8\xB5\x84\xE6\x96\x99/"},
    };
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string name = "out" + std::to_string(++id) + ".bin";
        auto task = NewTask(id, name);
        const std::string url = Url(c.path);
        task->CreateDownLoadTask(url.c_str(), Folder().c_str(), name.c_str(), true);
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        EXPECT_EQ(last.message, "");
        auto requests = Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().target, url);
        EXPECT_EQ(requests.back().Header("Referer"), "http://" + Host() + "/" + c.referer_path);
        EXPECT_EQ(requests.back().Header("Host"), Host());
    }
}

// A task connects to the host at the start of its address and nowhere else:
// another address in the query or path, a host behind "@" and the like
// reach the other server never, whatever the scheme's case. An address that
// readers could take two ways (a backslash before "@", a blank) is asked of
// no server at all: the request line carries it to the peer as it is. Both
// servers answer every path, each with its own bytes.
TEST_F(DownloadTest, AnAddressReachesOnlyTheHostAtItsStart) {
    const std::string ours = MakeBytes(4000, 5);
    const std::string theirs = MakeBytes(3000, 6);
    Serve("ours.bin", ours);
    ASSERT_TRUE(SetRule(R"({"path": "/*", "file": "ours.bin"})"));
    const std::string other_root = home_.Tmp() + "/other";
    ASSERT_EQ(mkdir(other_root.c_str(), 0755), 0);
    WriteFile(other_root + "/evil.bin", theirs);
    auto other = mirel::test::ServeOnPort80(other_root, Host());
    ASSERT_TRUE(other) << "no second loopback address with a free port 80";
    ASSERT_TRUE(other->SetRule(R"({"path": "/*", "file": "evil.bin"})"));
    const std::string h = Host();
    const std::string o = other->Host();
    enum Reached { kOurs, kNone };
    struct Case {
        std::string url;
        Reached reached;
    };
    const Case cases[] = {
        {"HTTP://" + h + "/service/mxhj/mxhj/resource?x=http://" + o + "/evil.bin", kOurs},
        {"http://" + h + "/a?x=http://" + o + "/evil.bin", kOurs},
        {"http://" + h + "/http://" + o + "/evil.bin", kOurs},
        {"http://" + h + "/a#http://" + o + "/evil.bin", kOurs},
        {"http://" + h + "/a?x=http%3A%2F%2F" + o + "%2Fevil.bin", kOurs},
        {"Http://" + h + ":80/a.bin", kOurs},
        {"http://" + h + "@" + o + "/evil.bin", kNone},
        {"http://" + o + "@" + h + "/a.bin", kNone},
        {"http://u:p@" + h + "/a.bin", kNone},
        // Read two ways: web engines end the authority at the backslash,
        // HTTP peers and proxies read on to the host after "@".
        {"http://" + h + "\\@" + o + "/evil.bin", kNone},
        {"http://" + h + ":80\\@" + o + "/evil.bin", kNone},
        {"http://" + h + "%2F@" + o + "/evil.bin", kNone},
        {"http://" + h + "\t@" + o + "/evil.bin", kNone},
        {"http://" + h + "/a.bin\t@" + o + "/evil.bin", kNone},
        {"http://" + h + "/a.bin @" + o + "/evil.bin", kNone},
        {"http://[::ffff:" + o + "]/evil.bin", kNone},
        {"http://%31" + h.substr(1) + "/a.bin", kNone},
        {" http://" + h + "/a.bin?http://" + o + "/evil.bin", kNone},
        {h + "/a.bin?u=http://" + o + "/evil.bin", kNone},
        {"https://" + h + "/a.bin?u=http://" + o + "/evil.bin", kNone},
        {"http://" + h + ":8080/a.bin?u=http://" + o + "/evil.bin", kNone},
        {"http://[::1]/a.bin?u=http://" + o + "/evil.bin", kNone},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string name = "got" + std::to_string(++id) + ".bin";
        const size_t asked = Requests().size();
        auto task = NewTask(id, name);
        task->CreateDownLoadTask(c.url.c_str(), Folder().c_str(), name.c_str(), true);
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        if (c.reached == kOurs) {
            EXPECT_EQ(last.message, "");
            EXPECT_TRUE(ReadFile(FinalPath(name)) == ours) << "not the named host's bytes";
            EXPECT_EQ(Requests().back().Header("Host"), h);
        } else {
            EXPECT_EQ(last.message, kCreateTaskFailed);
            EXPECT_FALSE(PathExists(FinalPath(name)));
            EXPECT_EQ(Requests().size(), asked) << "a request was sent";
        }
    }
    EXPECT_EQ(other->Requests(), "[]") << "the other host was reached";
}

// A task connects to the port its address names, as a server on a free port
// of the loopback address (the README's demo service) listens; the Host
// field and the Referer name that port. Needs no port 80, so no root.
TEST(DownloadOnAPort, AnAddressWithAPortIsReachedOnThatPort) {
    mirel::test::TestHome home;
    const std::string root = home.Tmp() + "/served";
    const std::string folder = home.Tmp() + "/downloads/";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string data = MakeBytes(70000, 7);
    WriteFile(root + "/port.bin", data);
    WriteFile(folder + "port.bin.temp", "");
    mirel::test::TestService service(mirel::test::TestService::Options::Serving(root));
    ASSERT_TRUE(service.Running());
    ASSERT_TRUE(service.SetRule(R"({"path": "/dir/port.bin", "file": "port.bin"})"));
    const std::string authority = "127.0.0.1:" + std::to_string(service.Port());
    const std::string url = "http://" + authority + "/dir/port.bin";

    grbDownLoadManager task;
    task.SetCallBackFunction(RecordReport);
    task.SetId(60);
    task.CreateDownLoadTask(url.c_str(), folder.c_str(), "port.bin", true);
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(60, 1, &last));
    ExpectCompleted(last, data.size(), ".bin");
    EXPECT_TRUE(ReadFile(folder + "port.bin") == data) << "the file differs";
    const std::vector<CapturedRequest> requests = ParseRequests(service.Requests());
    ASSERT_EQ(requests.size(), 2u);
    for (const CapturedRequest& request : requests) {
        EXPECT_EQ(request.target, url);
        EXPECT_EQ(request.Header("Host"), authority);
        EXPECT_EQ(request.Header("Referer"), "http://" + authority + "/dir/");
    }
}

TEST_F(DownloadTest, ResumesFromTheTemporaryFileAfterACut) {
    const std::string data = MakeBytes(1000, 3);
    Serve("part.bin", data);
    WriteFile(TempPath("part.bin"), data.substr(0, 300));
    // The probe and the first ranged request: 200 bytes, then the cut.
    ASSERT_TRUE(
        SetRule(R"({"path": "/part.bin", "file": "part.bin", "close_after": 200, "times": 2})"));
    auto task = Start(30, "part.bin");
    Report failed;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(30, 1, &failed));
    EXPECT_EQ(failed.message, kDownloadFailed);
    EXPECT_EQ(failed.percent, 50);  // the 300 bytes already there count
    EXPECT_EQ(failed.total, 1000u);
    EXPECT_EQ(failed.extension, ".bin");
    EXPECT_EQ(ReadFile(TempPath("part.bin")), data.substr(0, 500));
    EXPECT_FALSE(PathExists(FinalPath("part.bin")));

    task->StartTask();
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(30, 2, &last));
    ExpectCompleted(last, data.size(), ".bin");
    EXPECT_EQ(ReadFile(FinalPath("part.bin")), data);

    auto requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=300-");
    EXPECT_EQ(requests[3].Header("Range"), "bytes=500-");
    ExpectWellFormed(30);
}

TEST_F(DownloadTest, CutsAtAnyPointResumeByteExact) {
    const std::string data = MakeBytes(10000, 4);
    int id = 40;
    for (int cut : {0, 1, 1023, 1024, 1025, 4097, 9999}) {
        SCOPED_TRACE(cut);
        const std::string name = "cut" + std::to_string(cut) + ".bin";
        Serve(name, data);
        ASSERT_TRUE(SetRule(R"({"path": "/)" + name + R"(", "file": ")" + name +
                            R"(", "close_after": )" + std::to_string(cut) + R"(, "times": 2})"));
        auto task = Start(++id, name);
        Report failed;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &failed));
        EXPECT_EQ(failed.message, kDownloadFailed);
        EXPECT_EQ(failed.percent, cut * 100 / 10000);
        EXPECT_EQ(ReadFile(TempPath(name)).size(), static_cast<size_t>(cut));

        task->StartTask();
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 2, &last));
        ExpectCompleted(last, data.size(), ".bin");
        EXPECT_TRUE(ReadFile(FinalPath(name)) == data) << "the file differs";
    }
}

TEST_F(DownloadTest, WholeFileAnswerToARangedRequestStartsOver) {
    const std::string data = MakeBytes(1000, 5);
    Serve("whole.bin", data);
    // 300 bytes that are not the file's: the whole-file answer replaces them.
    WriteFile(TempPath("whole.bin"), std::string(300, 'x'));
    ASSERT_TRUE(SetRule(R"({"path": "/whole.bin", "file": "whole.bin", "ignore_range": true})"));
    auto task = Start(50, "whole.bin");
    Report last;
    ASSERT_TRUE(ReportLog::Get().WaitForEnds(50, 1, &last));
    ExpectCompleted(last, data.size(), ".bin");
    EXPECT_EQ(ReadFile(FinalPath("whole.bin")), data);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=300-");
}

TEST_F(DownloadTest, AResumeContinuesOnlyTheVersionOfTheFileItBegan) {
    enum class Stop { kCut, kPause, kCutThenNewTask };
    struct Case {
        const char* what;
        const char* first;   // validator keys of the first version's replies
        const char* second;  // of the replies after the stop
        bool changed;        // the file is another one after the stop
        Stop stop;
        const char* if_range;  // of the resuming request
    };
    const char* lm1 = R"("last_modified": "Wed, 01 Jan 2020 00:00:00 GMT")";
    const char* lm2 = R"("last_modified": "Thu, 02 Jan 2020 00:00:00 GMT")";
    const std::string weak1 = std::string(R"("etag": "W/\"v1\"", )") + lm1;
    const std::string weak2 = std::string(R"("etag": "W/\"v2\"", )") + lm2;
    const Case cases[] = {
        {"ETag, changed after a cut", R"("etag": "\"v1\"")", R"("etag": "\"v2\"")", true,
         Stop::kCut, "\"v1\""},
        {"Last-Modified, changed after a pause", lm1, lm2, true, Stop::kPause,
         "Wed, 01 Jan 2020 00:00:00 GMT"},
        {"weak ETag and Last-Modified, changed after a pause", weak1.c_str(), weak2.c_str(), true,
         Stop::kPause, "Wed, 01 Jan 2020 00:00:00 GMT"},
        {"ETag, unchanged after a cut", R"("etag": "\"v1\"")", R"("etag": "\"v1\"")", false,
         Stop::kCut, "\"v1\""},
        // A new task knows no earlier version: the probe's stands in.
        {"ETag, unchanged, new task", R"("etag": "\"v1\"")", R"("etag": "\"v1\"")", false,
         Stop::kCutThenNewTask, "\"v1\""},
    };
    const std::string v1 = MakeBytes(4000, 70);
    const std::string v2 = MakeBytes(5000, 71);
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "v" + std::to_string(++id) + ".bin";
        const std::string rule = R"({"path": "/)" + name + R"(", "file": ")" + name + R"(", )";
        Serve(name, v1);
        const char* interruption = c.stop == Stop::kPause
                                       ? R"("stall_after": 1000, "stall_seconds": 30, "times": 2})"
                                       : R"("close_after": 1000, "times": 2})";
        ASSERT_TRUE(SetRule(rule + c.first + ", " + interruption));
        auto task = Start(id, name);
        size_t ends = 1;
        if (c.stop == Stop::kPause) {
            ASSERT_TRUE(WaitUntil([&] { return ReadFile(TempPath(name)).size() == 1000; }));
            ASSERT_TRUE(task->PauseTask());
        } else {
            ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1));
            ends = 2;
        }
        if (c.changed) {
            Serve(name, v2);
        }
        ASSERT_TRUE(SetRule(rule + c.second + "}"));
        if (c.stop == Stop::kCutThenNewTask) {
            task = Start(id, name);
        } else {
            task->StartTask();
        }
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, ends, &last));
        ExpectCompleted(last, (c.changed ? v2 : v1).size(), ".bin");
        EXPECT_TRUE(ReadFile(FinalPath(name)) == (c.changed ? v2 : v1)) << "the file differs";
        auto requests = Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().Header("Range"), "bytes=1000-");
        EXPECT_EQ(requests.back().Header("If-Range"), c.if_range);
    }
}

TEST_F(DownloadTest, OddButValidReplyHeadersStillGiveTheFile) {
    struct Case {
        const char* name;
        size_t size;
        std::string rule;  // extra keys
        size_t expected;   // bytes of the file that make the download
    };
    const Case cases[] = {
        // "404" inside other fields, a Content-Length of 14040 among them.
        {"length14040.bin", 14040, R"("headers": {"X-Trace": "404"})", 14040},
        // A header far longer than 1,024 bytes.
        {"padded.bin", 5000, R"("header_padding": 3000)", 5000},
        // More body than declared: the file ends at the declared size.
        {"short.bin", 1500, R"("content_length": 1000, "ignore_range": true)", 1000},
        // The same length twice.
        {"twice.bin", 5000, R"("content_length": [5000, 5000])", 5000},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = MakeBytes(c.size, 6);
        Serve(c.name, data);
        ASSERT_TRUE(SetRule(std::string(R"({"path": "/)") + c.name + R"(", "file": ")" + c.name +
                            R"(", )" + c.rule + "}"));
        auto task = Start(++id, c.name);
        Report last;
        ASSERT_TRUE(ReportLog::Get().WaitForEnds(id, 1, &last));
        ExpectCompleted(last, c.expected, ".bin");
        EXPECT_TRUE(ReadFile(FinalPath(c.name)) == data.substr(0, c.expected))
            << "the file differs";
    }
}

}  // namespace
}  // namespace grablet_test

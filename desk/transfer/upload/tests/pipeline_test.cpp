/*
 * Tests the upload steps around the FTP transfer. These are: packing files into a zip, both
 * through PackJob posting to a window and through PackUploadFiles returning a PackResult; the
 * unzip and delete requests sent through UploadWorkers to a test web service; and removing an
 * upload's zip after its transfer. Also covered are clearing leftovers of earlier runs, the
 * three-slot queue in UploadSlots, and the name and id rules. Packed zips are read back by a
 * separate Python reader, and window tests wait for posted messages through the UploadTest fixture
 * and check their wparam and lparam.
 */
#include "desk/transfer/upload/upload_pipeline.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "desk/transfer/upload/tests/upload_fixture.h"
#include "desk/transfer/upload/upload_names.h"
#include "platform/win/files.h"
#include "platform/win/spawn.h"
#include "tests/support/ftp_server.h"
#include "tests/support/test_service.h"

namespace upload_test {
namespace {

// Reads a zip back with Python's zipfile (platform/zip/tests/read_zip.py):
// entry i's bytes into out/i, its name into out/i.name.
bool ReadBack(const std::string& archive, const std::string& out) {
    // The output folder may already exist, so mkdir's result is ignored and only the reader's exit
    // status decides. MIREL_SOURCE_DIR locates the script, with the current folder as fallback.
    mkdir(out.c_str(), 0755);
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    const std::string script =
        std::string(source ? source : ".") + "/platform/zip/tests/read_zip.py";
    return win::RunProgramToEnd(L"/usr/bin/python3",
                                {win::FromSystemPath(script), win::FromSystemPath(archive),
                                 win::FromSystemPath(out)}) == 0;
}

class PipelineTest : public UploadTest {
protected:
    // Every item has key 5, and its local zip path and remote name come from the same id and kind
    // that the packing checks compare against; each test adds its own files.
    UploadPackItem Item(int32_t id, bool micro) {
        UploadPackItem item;
        item.key = 5;
        item.serviceId = std::to_string(id);
        item.microCourse = micro;
        item.localZipPath = UploadLocalZipPath(id, micro);
        item.ftpName = UploadFtpName("msct/upload", id);
        item.title = "标题";
        return item;
    }
    std::string Source(const std::string& name, const std::string& bytes) {
        WriteFile(Tmp(name), bytes);
        return Tmp(name);
    }
};

TEST_F(PipelineTest, PackedZipReadsBackWithAnotherReader) {
    UploadPackItem item = Item(42, true);
    const std::string video = MakeBytes(2 << 20, 1);
    // files is a map keyed by local path, so entries follow path order: a.docx, empty.txt and
    // v.flv become entries 0, 1 and 2.
    item.files[Source("v.flv", video)] = "第一课.flv";
    item.files[Source("a.docx", "exercise")] = "练习.docx.osl";
    item.files[Source("empty.txt", "")] = "empty.txt.osl";
    PackJob job(item, window_);
    ASSERT_EQ(WaitFor({WM_MRDK_UPLOAD_ZIP_READY, WM_MRDK_UPLOAD_ZIP_FAILED}),
              WM_MRDK_UPLOAD_ZIP_READY);
    // The ready message carries the item's key, 5, in lparam.
    EXPECT_EQ(Of(WM_MRDK_UPLOAD_ZIP_READY)[0].lparam, 5);
    EXPECT_FALSE(PathExists(item.localZipPath + ".part"));
    // The zip is checked by a reader independent of the code that wrote it, and the empty source
    // must come back as an empty entry.
    ASSERT_TRUE(ReadBack(item.localZipPath, Tmp("out")));
    // Entries in the order of their local paths.
    EXPECT_EQ(ReadFile(Tmp("out/0.name")), "练习.docx.osl");
    EXPECT_EQ(ReadFile(Tmp("out/0")), "exercise");
    EXPECT_EQ(ReadFile(Tmp("out/1.name")), "empty.txt.osl");
    EXPECT_EQ(ReadFile(Tmp("out/1")), "");
    EXPECT_EQ(ReadFile(Tmp("out/2.name")), "第一课.flv");
    EXPECT_TRUE(ReadFile(Tmp("out/2")) == video);
}

TEST_F(PipelineTest, PackingRefusesWhatItCannotPackSoundly) {
    const std::string good = Source("good.txt", "good");
    const std::string readOnly = Source("ro.txt", "read only");
    // Readable but not writable; packing must still accept it as a source.
    chmod(readOnly.c_str(), 0444);
    struct Case {
        const char* what;
        std::function<void(UploadPackItem&)> change;
        PackResult result;
    } cases[] = {
        {"no files: an empty zip", [](UploadPackItem& i) { i.files.clear(); }, PackResult::kReady},
        {"a read-only source is no busy file",
         [&](UploadPackItem& i) { i.files[readOnly] = "ro.txt.osl"; }, PackResult::kReady},
        {"a missing source", [&](UploadPackItem& i) { i.files[Tmp("gone.txt")] = "gone.txt.osl"; },
         PackResult::kSourceUnavailable},
        {"a name leaving the zip's root", [&](UploadPackItem& i) { i.files[good] = "../x.osl"; },
         PackResult::kBadName},
        {"a name with a folder", [&](UploadPackItem& i) { i.files[good] = "a/x.osl"; },
         PackResult::kBadName},
        {"a relative source", [](UploadPackItem& i) { i.files["good.txt"] = "x.osl"; },
         PackResult::kBadName},
        {"a zip outside the upload folder",
         [&](UploadPackItem& i) { i.localZipPath = Tmp("42.zip"); }, PackResult::kBadName},
        {"a zip of another id",
         [](UploadPackItem& i) { i.localZipPath = UploadLocalZipPath(43, true); },
         PackResult::kBadName},
        {"an id that is no number", [](UploadPackItem& i) { i.serviceId = "4x"; },
         PackResult::kBadName},
    };
    // Each case starts from a valid item with one good file and changes one thing. The zip exists
    // only when the result is kReady, no .part survives any case, and the zip is removed before
    // the next case starts.
    for (const Case& c : cases) {
        UploadPackItem item = Item(42, true);
        item.files[good] = "good.txt.osl";
        c.change(item);
        // Never set, so every result here comes from the checks and not from cancellation.
        std::atomic<bool> cancel{false};
        EXPECT_EQ(PackUploadFiles(item, cancel), c.result) << c.what;
        EXPECT_EQ(PathExists(UploadLocalZipPath(42, true)), c.result == PackResult::kReady)
            << c.what;
        EXPECT_FALSE(PathExists(UploadLocalZipPath(42, true) + ".part")) << c.what;
        ::unlink(UploadLocalZipPath(42, true).c_str());
    }
    // Checking a missing source does not create it, and a refused zip path outside the upload
    // folder is never written.
    EXPECT_FALSE(PathExists(Tmp("gone.txt")));  // never created by the check
    EXPECT_FALSE(PathExists(Tmp("42.zip")));
}

TEST_F(PipelineTest, AFailedPackingTellsTheWindowWhy) {
    UploadPackItem item = Item(42, false);
    // A courseware item whose only source is missing.
    item.files[Tmp("gone.txt")] = "gone.txt.osl";
    PackJob job(item, window_);
    ASSERT_EQ(WaitFor({WM_MRDK_UPLOAD_ZIP_READY, WM_MRDK_UPLOAD_ZIP_FAILED}),
              WM_MRDK_UPLOAD_ZIP_FAILED);
    // The failure's wparam names the reason, here the source-unavailable code.
    EXPECT_EQ(Of(WM_MRDK_UPLOAD_ZIP_FAILED)[0].wparam,
              static_cast<win::WPARAM>(kPackSourceUnavailable));
}

TEST_F(PipelineTest, ACancelledPackingPostsNothingAndLeavesNoZip) {
    UploadPackItem item = Item(42, true);
    item.files[Source("big.flv", MakeBytes(48 << 20, 3))] = "big.flv";
    // Set before the call, so packing returns kCancelled and must leave no .part behind.
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(PackUploadFiles(item, cancelled), PackResult::kCancelled);
    EXPECT_FALSE(PathExists(item.localZipPath + ".part"));

    // A job cancelled and destroyed right after it starts must post nothing. The pump runs its
    // whole span because its predicate never holds, and neither the zip nor the .part may appear.
    auto job = std::make_unique<PackJob>(item, window_);
    job->Cancel();
    job.reset();
    win::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(PathExists(item.localZipPath));
    EXPECT_FALSE(PathExists(item.localZipPath + ".part"));
}

class ServiceRequestTest : public PipelineTest {
protected:
    // Each test gets a fresh service, and MIREL_SERVICE_ROOT is pointed at it so the request
    // functions reach it; the variable stays set for the rest of the process.
    void SetUp() override {
        PipelineTest::SetUp();
        service_ = std::make_unique<mirel::test::TestService>();
        ASSERT_TRUE(service_->Running());
        setenv("MIREL_SERVICE_ROOT", service_->BaseUrl().c_str(), 1);
    }
    std::unique_ptr<mirel::test::TestService> service_;
    UploadWorkers workers_;
};

TEST_F(ServiceRequestTest, UnzipIsTriedUntilTheReplyIsExactlyOne) {
    const std::string path = "/service/msct/video/unzipVedio";
    struct Case {
        const char* rule;  // replies before the service's own "1"; empty: none
        bool unzipped;
        size_t requests;
    } cases[] = {
        {"", true, 1},
        {R"({"path": "%s", "body": "0", "times": 3})", true, 4},
        {R"({"path": "%s", "body": "0", "times": 4})", false, 4},
        {R"({"path": "%s", "body": "1\n", "times": 4})", false, 4},
        {R"({"path": "%s", "body": " 1", "times": 4})", false, 4},
        {R"({"path": "%s", "body": "", "times": 4})", false, 4},
        {R"({"path": "%s", "status": 500, "body": "1", "times": 4})", false, 4},
    };
    // With a limit of 4 tries, three replies of 0 followed by the service's own 1 make 4 requests
    // and succeed, while four bad replies use up all 4 and fail. Only a body of exactly 1 with a
    // success status counts: a trailing newline, a leading space, an empty body and status 500 all
    // fail.
    for (const Case& c : cases) {
        ASSERT_TRUE(service_->Reset());
        // An empty rule adds no replies, so the service answers 1 to the first request.
        if (*c.rule) {
            char rule[200];
            // The rule text takes the path through %s, and the 200-byte buffer must hold the
            // longest rule once it is filled in.
            std::snprintf(rule, sizeof rule, c.rule, path.c_str());
            ASSERT_TRUE(service_->SetRule(rule));
        }
        EXPECT_EQ(RequestUnzipBlocking(UnzipRequestUrl(42, true),
                                       {4, std::chrono::milliseconds(10)}, &workers_),
                  c.unzipped)
            << c.rule;
        // The query carries the id as vedioId, and the request count must equal the tries made.
        EXPECT_EQ(service_->CountRequests(path + "?vedioId=42"), c.requests) << c.rule;
    }
}

TEST_F(ServiceRequestTest, UnzipRepliesCarryTheIdAndTheKey) {
    // Courseware id 77 with key 3: the done message must carry the id in wparam and the key in
    // lparam, after exactly one request to the course endpoint.
    RequestServerUnzip(77, false, 3, window_, &workers_, {4, std::chrono::milliseconds(10)});
    ASSERT_EQ(WaitFor({WM_MRDK_UPLOAD_UNZIP_DONE, WM_MRDK_UPLOAD_UNZIP_FAILED}),
              WM_MRDK_UPLOAD_UNZIP_DONE);
    EXPECT_EQ(Of(WM_MRDK_UPLOAD_UNZIP_DONE)[0].wparam, 77u);
    EXPECT_EQ(Of(WM_MRDK_UPLOAD_UNZIP_DONE)[0].lparam, 3);
    EXPECT_EQ(service_->CountRequests("/service/msct/course/unzipCourseware?courseId=77"), 1u);
}

TEST_F(ServiceRequestTest, ADeletionIsReportedOnlyWhenTheServiceTookIt) {
    struct Case {
        bool micro;
        const char* rule;
        win::UINT toMain;  // 0: nothing to the main window
        win::UINT toUpload;
        const char* request;
    } cases[] = {
        {true, "", WM_MRDK_UPLOAD_VIDEO_DELETED, WM_MRDK_UPLOAD_DELETE_DONE,
         "/service/msct/video/deleteVedio?vedioId=42"},
        {false, "", WM_MRDK_UPLOAD_COURSE_DELETED, WM_MRDK_UPLOAD_DELETE_DONE,
         "/service/msct/course/updateCourse?courseId=42&status=0"},
        {true, R"({"path": "/service/msct/video/deleteVedio", "status": 500})", 0,
         WM_MRDK_UPLOAD_DELETE_FAILED, "/service/msct/video/deleteVedio?vedioId=42"},
    };
    // A video is deleted through its own endpoint, and a courseware is sent as a course update
    // with status 0. Only a successful reply also tells the main window; either way the upload
    // window gets done or failed with key 9 in lparam.
    for (const Case& c : cases) {
        ASSERT_TRUE(service_->Reset());
        if (*c.rule) {
            ASSERT_TRUE(service_->SetRule(c.rule));
        }
        // Both windows are window_ here, so Received() holds both kinds of message and is cleared
        // for each case.
        Received().clear();
        RequestServerDelete(42, c.micro, 9, window_, window_, &workers_);
        ASSERT_EQ(WaitFor({WM_MRDK_UPLOAD_DELETE_DONE, WM_MRDK_UPLOAD_DELETE_FAILED}), c.toUpload)
            << c.request;
        // Reaping the workers and pumping briefly lets every message of this request arrive before
        // the counts are taken.
        workers_.Reap();
        win::PumpUntil([] { return false; }, 50);
        EXPECT_EQ(Of(c.toUpload)[0].lparam, 9);
        EXPECT_EQ(Of(WM_MRDK_UPLOAD_VIDEO_DELETED).size(),
                  c.toMain == WM_MRDK_UPLOAD_VIDEO_DELETED);
        EXPECT_EQ(Of(WM_MRDK_UPLOAD_COURSE_DELETED).size(),
                  c.toMain == WM_MRDK_UPLOAD_COURSE_DELETED);
        EXPECT_EQ(service_->CountRequests(c.request), 1u) << c.request;
    }
}

TEST_F(ServiceRequestTest, ADeletionWithTheServiceDownKeepsTheRow) {
    // Overrides the fixture's service root with port 1, where nothing listens. The request fails,
    // and no deletion message reaches the main window.
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    RequestServerDelete(42, true, 9, window_, window_, &workers_);
    EXPECT_EQ(WaitFor({WM_MRDK_UPLOAD_DELETE_DONE, WM_MRDK_UPLOAD_DELETE_FAILED}),
              WM_MRDK_UPLOAD_DELETE_FAILED);
    EXPECT_TRUE(Of(WM_MRDK_UPLOAD_VIDEO_DELETED).empty());
}

TEST_F(PipelineTest, ADeletedUploadsZipGoesAfterItsTransferEnded) {
    // The zip is placed at the path derived for video id 42, inside the upload folder, so it
    // qualifies for removal.
    mirel::test::FtpTestServer server({Tmp("ftproot")});
    ASSERT_TRUE(server.Running());
    const std::string zip = UploadLocalZipPath(42, true);
    ASSERT_TRUE(win::CreateSystemDirectoryTree(zip.substr(0, zip.rfind('/'))));
    WriteFile(zip, MakeBytes(24 << 20, 4));
    UploadFileRecord record;
    record.key = 1;
    record.localZipPath = zip;
    record.ftpName = "v/42.zip";
    FtpAccount account{server.Host(), std::to_string(server.Port()), server.Account().user,
                       server.Account().password, false};
    auto task = std::make_unique<UploadTask>(window_, record, account);
    task->StartTransfer();
    UploadWorkers workers;
    // RemoveUploadZip takes ownership of the running task. Once workers.Stop() returns, neither
    // the zip nor its .1.removed name, built from key 1, may remain.
    RemoveUploadZip(zip, 1, nullptr, std::move(task), &workers);
    workers.Stop();
    EXPECT_FALSE(PathExists(zip));
    EXPECT_FALSE(PathExists(zip + ".1.removed"));
    // Outside the upload folder nothing is removed.
    WriteFile(Tmp("keep.zip"), "x");
    // DeleteLocalFile refuses a path outside the upload folder, including one that leaves it
    // through .. from inside.
    EXPECT_FALSE(DeleteLocalFile(Tmp("keep.zip")));
    EXPECT_FALSE(DeleteLocalFile(UploadTempFolder() + "/../keep.zip"));
    EXPECT_TRUE(PathExists(Tmp("keep.zip")));
}

// What killed runs left in the temporary folder goes; the zips of stored
// uploads, other names, and anything reached through a link stay.
TEST_F(PipelineTest, LeftoversOfEarlierRunsGoAndNothingElse) {
    // A name goes only if it is id.zip.n.part or id.zip.n.removed inside the video or course
    // folder, with an id that has no leading zero and a numeric n. A leading zero, a non-numeric
    // n, an extra suffix, another name or the top level all stay.
    const std::string folder = UploadTempFolder();
    ASSERT_TRUE(win::CreateSystemDirectoryTree(folder + "/video"));
    ASSERT_TRUE(win::CreateSystemDirectoryTree(folder + "/course"));
    const std::string outside = Tmp("outside");
    ASSERT_TRUE(win::CreateSystemDirectoryTree(outside + "/video"));
    WriteFile(outside + "/9.zip", "not ours");
    WriteFile(outside + "/video/31.zip.1.part", "not ours");
    struct Case {
        std::string name;  // below the temporary folder
        bool gone;
    } cases[] = {
        {"video/12.zip.3.part", true},  {"video/12.zip.4.removed", true},
        {"course/7.zip.1.part", true},  {"course/7.zip", false},  // a stored upload's zip
        {"video/12.zip", false},        {"video/012.zip.1.part", false},
        {"video/12.zip.x.part", false}, {"video/12.zip.3.part.old", false},
        {"video/notes.part", false},    {"12.zip.3.part", false},  // not in a folder of zips
    };
    for (const Case& c : cases) {
        WriteFile(folder + "/" + c.name, "bytes");
    }
    // A link of a leftover's name, and a folder of one.
    ASSERT_EQ(symlink((outside + "/9.zip").c_str(), (folder + "/course/9.zip.2.part").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/course/10.zip.1.removed").c_str(), 0755), 0);

    // Among all of these, only 12.zip.3.part, 12.zip.4.removed and 7.zip.1.part qualify, giving 3.
    EXPECT_EQ(RemoveUploadLeftovers(), 3);
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(folder + "/" + c.name), !c.gone) << c.name;
    }
    struct stat info;
    EXPECT_EQ(lstat((folder + "/course/9.zip.2.part").c_str(), &info), 0);
    EXPECT_EQ(ReadFile(outside + "/9.zip"), "not ours");
    EXPECT_TRUE(PathExists(folder + "/course/10.zip.1.removed"));

    // A folder of zips that is a link is not entered.
    ASSERT_EQ(std::rename((folder + "/video").c_str(), Tmp("video.mine").c_str()), 0);
    // The real video folder is swapped for a link to a folder outside that holds its own .part
    // file. Nothing may be removed through it, so the count is 0.
    ASSERT_EQ(symlink((outside + "/video").c_str(), (folder + "/video").c_str()), 0);
    EXPECT_EQ(RemoveUploadLeftovers(), 0);
    EXPECT_EQ(ReadFile(outside + "/video/31.zip.1.part"), "not ours");
}

TEST(UploadSlotsTest, AtMostThreeRunAndTheFirstAddedWaitingRowGoesNext) {
    // Rows 0, 1 and 2 take the three slots, and then 5 and 4 wait in that order.
    UploadSlots slots;
    EXPECT_TRUE(slots.TakeOrWait(0));
    EXPECT_TRUE(slots.TakeOrWait(1));
    EXPECT_TRUE(slots.TakeOrWait(2));
    EXPECT_FALSE(slots.TakeOrWait(5));
    EXPECT_FALSE(slots.TakeOrWait(4));
    EXPECT_EQ(slots.Running(), 3);
    EXPECT_FALSE(slots.Advance());  // no slot free

    // Rows without a slot never change the count.
    EXPECT_FALSE(slots.Release(9));
    // 5 was waiting, so Release returns false, yet it also drops 5 from the queue; that is why the
    // next Advance yields 4.
    EXPECT_FALSE(slots.Release(5));
    EXPECT_EQ(slots.Running(), 3);

    EXPECT_TRUE(slots.Release(1));
    // Freeing row 1's slot lets exactly one waiting row in. Row 4 then holds a slot and no longer
    // waits, and asking again for 4 changes nothing.
    EXPECT_EQ(slots.Advance(), std::optional<int>(4));
    EXPECT_FALSE(slots.Advance());  // one per freed slot
    EXPECT_TRUE(slots.Holds(4));
    EXPECT_FALSE(slots.Waits(4));
    EXPECT_TRUE(slots.TakeOrWait(4));  // already holds one
    EXPECT_EQ(slots.Running(), 3);
}

TEST(UploadNamesTest, RemoteFoldersAndIds) {
    // The rejected folders show what fails: an empty folder or part, a leading or trailing slash,
    // . or .. parts, spaces, backslash, colon, ?, non-ASCII text or a newline. An unsafe folder
    // also gives an empty remote name.
    for (const char* folder : {"msct", "msct/video/2026", "a-b_c.d"}) {
        EXPECT_TRUE(IsSafeRemoteFolder(folder)) << folder;
    }
    for (const char* folder : {"", "/msct", "msct/", "a//b", "..", "a/../b", "./a", "a b", "a\\b",
                               "c:", "a?b", "課件", "a\nb"}) {
        EXPECT_FALSE(IsSafeRemoteFolder(folder)) << folder;
        EXPECT_EQ(UploadFtpName(folder, 1), "") << folder;
    }
    // A remote name is the folder, a slash and id.zip. IsUploadFtpName needs a folder part and the
    // matching id, and refuses .. as the folder.
    EXPECT_EQ(UploadFtpName("msct/video", 42), "msct/video/42.zip");
    EXPECT_TRUE(IsUploadFtpName("msct/42.zip", "42"));
    EXPECT_FALSE(IsUploadFtpName("msct/43.zip", "42"));
    EXPECT_FALSE(IsUploadFtpName("42.zip", "42"));
    EXPECT_FALSE(IsUploadFtpName("../42.zip", "42"));

    // Ids are decimal digits only, with leading zeros allowed, from 1 up to 2147483647, the int32
    // maximum. Zero, signs, spaces, other characters and anything larger are refused.
    EXPECT_EQ(ParseServiceId("42"), std::optional<int32_t>(42));
    EXPECT_EQ(ParseServiceId("007"), std::optional<int32_t>(7));
    EXPECT_EQ(ParseServiceId("2147483647"), std::optional<int32_t>(2147483647));
    for (const char* id : {"", "0", "-1", "+1", "4x", " 4", "2147483648", "99999999999"}) {
        EXPECT_FALSE(ParseServiceId(id)) << id;
    }
    // Local zip paths need a home and an initialised data folder, and a video and a courseware of
    // one id get different paths.
    mirel::test::TestHome home;
    InitAppDataDir();
    EXPECT_NE(UploadLocalZipPath(42, true), "");
    EXPECT_NE(UploadLocalZipPath(42, true), UploadLocalZipPath(42, false));
}

}  // namespace
}  // namespace upload_test

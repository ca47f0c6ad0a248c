// The upload manager over the real pipeline: rows packed, sent to a real
// FTP server and unzipped by the test service; failures of each stage with
// their retry; the delete question and the service's answer; the store
// taken up again at the next start; a row's files its own; the window's
// end with transfers waiting on a silent server.
#include <gtest/gtest.h>

#include <chrono>

#include "desk/core/messages/message_store.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/upload/ftp_uploader.h"
#include "desk/transfer/upload/upload_names.h"
#include "desk/transfer/upload/upload_store.h"
#include "desk/transfer_windows/upload/tests/upload_fixture.h"
#include "desk/transfer_windows/upload/upload_row_controls.h"
#include "platform/win/files.h"
#include "platform/win/utf8.h"
#include "tests/support/silent_server.h"

namespace upload_test {
namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using namespace upload_row;
using DuiLib::CControlUI;
using DuiLib::CLabelUI;
using DuiLib::WPARAM;

const wchar_t kBusy[] = L"文件被占用，请关闭之后点击重新上传！";

// Bytes that do not compress, so the zip is as large as the file.
std::string Bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    uint32_t state = 2463534242u + static_cast<unsigned char>(seed);
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// The service's unzip answer, 1 s late.
std::string SlowUnzip(const std::string& kind) {
    return R"({"path": "/service/msct/)" + kind +
           R"(/unzip*", "body": "1", "delay": 1, "times": 1})";
}

bool ListShown(UploadManager& manager) {
    CControlUI* list = manager.GetPaintManager()->FindControl(L"UploadNOCompleteList");
    CControlUI* clear = manager.GetPaintManager()->FindControl(L"VerticalLayoutClear");
    return list && clear && list->IsVisible() && !clear->IsVisible();
}

TEST_F(UploadWindowTest, ASubmissionIsPackedSentUnzippedAndThenLeavesListStoreAndFolder) {
    const std::string video = env_->MakeFile("课.flv", Bytes(300000, 'v'));
    const std::string exercise = env_->MakeFile("a.pdf", Bytes(1000, 'p'));
    auto item = NewItem(701, true, "video/2026", {{video, "第一课.flv"}, {exercise, "题.pdf.osl"}});
    const std::string zip = item->localZipPath;
    // The service takes its time to unzip, so the row is there to be seen.
    ASSERT_TRUE(service_.SetRule(SlowUnzip("video")));
    Manager();
    EXPECT_FALSE(ListShown(*transfers_.Uploads()));
    const int key = Submit(std::move(item));
    EXPECT_EQ(Control(key, kTitle)->GetText(), L"标题701");
    EXPECT_EQ(Control(key, kDescription)->GetText(), L"说明701");
    EXPECT_TRUE(ListShown(*transfers_.Uploads()));
    // Listed in the store with its files until it is done.
    EXPECT_NE(env_->Store().find(exercise), std::string::npos);
    ASSERT_GE(CountMainPosted(WM_MRDK_UPLOAD_COMPLETED), 1u);
    EXPECT_EQ(g_main_posted.back().wparam, 1u);
    EXPECT_EQ(transfers_.UploadItemCount(), 1) << "what the browser client reads";

    ASSERT_TRUE(WaitFor([&] { return Row(key) == nullptr; }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("video/2026/701.zip")),
              (std::vector<std::string>{"第一课.flv", "题.pdf.osl"}));
    EXPECT_EQ(service_.CountRequests("/service/msct/video/unzipVedio?vedioId=701"), 1u);
    EXPECT_EQ(env_->Store().find("701"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return !PathExists(zip); }));
    EXPECT_EQ(g_main_posted.back().msg, WM_MRDK_UPLOAD_COMPLETED);
    EXPECT_EQ(g_main_posted.back().wparam, 0u);
    EXPECT_EQ(transfers_.UploadItemCount(), 0);
    EXPECT_FALSE(ListShown(*transfers_.Uploads()));
    EXPECT_EQ(Manager().Running(), 0);
}

TEST_F(UploadWindowTest, AnItemWithoutAServiceIdOrAlreadyListedGetsNoRow) {
    const std::string file = env_->MakeFile("b.txt", "x");
    std::wstring said;
    env_->AnswerPrompt(&said);
    Submit(NewItem(702, false, "course", {{home_.Root() + "/missing.txt", "a.txt.osl"}}));
    ASSERT_TRUE(WaitFor([&] { return StateOf(0) == kRowPackFailed; }));
    auto bad = NewItem(703, false, "course", {{file, "b.txt.osl"}});
    bad->serviceId = "7a";
    ASSERT_TRUE(PostPayload(Window(), WM_MRDK_UPLOAD_ITEM_ADDED, std::move(bad)));
    ASSERT_TRUE(
        PostPayload(Window(), WM_MRDK_UPLOAD_ITEM_ADDED, NewItem(702, false, "course", {})));
    // A number that no submission handed over (another program's post)
    // finds no item.
    ASSERT_TRUE(win::PostMessageW(Window(), WM_MRDK_UPLOAD_ITEM_ADDED, 0x12345678, 0));
    window_test::Settle(Window());
    EXPECT_EQ(Manager().Rows().size(), 1u);
    // The same id as courseware and as video are two uploads.
    Submit(NewItem(702, true, "video", {{file, "b.flv"}}));
    EXPECT_EQ(Manager().Rows().size(), 2u);
}

TEST_F(UploadWindowTest, APackingThatCannotReadAFileSaysSoAndARetryPacksAgain) {
    const std::string later = home_.Root() + "/chosen/later.docx";
    std::wstring said;
    env_->AnswerPrompt(&said);
    const int key = Submit(NewItem(705, false, "course", {{later, "课件.docx.osl"}}));
    ASSERT_TRUE(WaitFor([&] { return StateOf(key) == kRowPackFailed; }));
    EXPECT_TRUE(WaitFor([&] { return env_->AllAnswered(); }));
    EXPECT_EQ(said, kBusy);
    EXPECT_EQ(Information(key).rfind(L"上传失败-", 0), 0u) << Information(key);
    EXPECT_EQ(static_cast<CLabelUI*>(Control(key, kInformation))->GetTextColor(), 0xFFFF0000u);
    EXPECT_TRUE(Shows(key, kResumeButton));
    EXPECT_FALSE(Shows(key, kWaitButton));
    EXPECT_FALSE(PathExists(later));  // never made by the check

    env_->MakeFile("later.docx", "now it is here");
    Click(key, kResumeButton);
    ASSERT_TRUE(WaitFor([&] { return Row(key) == nullptr; }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("course/705.zip")),
              (std::vector<std::string>{"课件.docx.osl"}));
    EXPECT_EQ(service_.CountRequests("/service/msct/course/unzipCourseware?courseId=705"), 1u);
}

TEST_F(UploadWindowTest, DeleteAsksFirstAndTheRowGoesOnlyOnceTheServiceAgrees) {
    std::wstring said;
    env_->AnswerPrompt(&said);
    env_->AnswerPrompt(&said);
    const int video = Submit(NewItem(706, true, "video", {{home_.Root() + "/no.flv", "v.flv"}}));
    const int course =
        Submit(NewItem(706, false, "course", {{home_.Root() + "/no.pdf", "c.pdf.osl"}}));
    ASSERT_TRUE(WaitFor([&] {
        return StateOf(video) == kRowPackFailed && StateOf(course) == kRowPackFailed &&
               env_->AllAnswered();
    }));
    EXPECT_NE(env_->Store().find("706"), std::string::npos);

    // Not confirmed: nothing goes, the count is told again.
    const size_t told = CountMainPosted(WM_MRDK_UPLOAD_COMPLETED);
    env_->AnswerQuestion(false);
    Click(video, kDeleteButton);
    EXPECT_EQ(Manager().Rows().size(), 2u);
    EXPECT_EQ(CountMainPosted(WM_MRDK_UPLOAD_COMPLETED), told + 1);
    EXPECT_EQ(service_.CountRequests("/service/msct/video/deleteVedio"), 0u);

    // The service refuses: the row stays and the user is told.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/msct/video/deleteVedio*", "status": 500, "body": "0", "times": 1})"));
    env_->AnswerQuestion(true);
    env_->AnswerPrompt(&said);
    Click(video, kDeleteButton);
    ASSERT_TRUE(WaitFor([&] { return env_->AllAnswered(); }));
    EXPECT_EQ(said, L"当前网络连接异常！");
    EXPECT_NE(Row(video), nullptr);
    EXPECT_EQ(CountMainPosted(WM_MRDK_UPLOAD_VIDEO_DELETED), 0u);

    env_->AnswerQuestion(true);
    Click(video, kDeleteButton);
    ASSERT_TRUE(WaitFor([&] { return Row(video) == nullptr; }));
    EXPECT_EQ(service_.CountRequests("/service/msct/video/deleteVedio?vedioId=706"), 2u);
    ASSERT_EQ(CountMainPosted(WM_MRDK_UPLOAD_VIDEO_DELETED), 1u);
    EXPECT_NE(Row(course), nullptr);
    EXPECT_TRUE(ListShown(*transfers_.Uploads()));

    env_->AnswerQuestion(true);
    Click(course, kDeleteButton);
    ASSERT_TRUE(WaitFor([&] { return Row(course) == nullptr; }));
    EXPECT_EQ(service_.CountRequests("/service/msct/course/updateCourse?courseId=706&status=0"),
              1u);
    EXPECT_EQ(CountMainPosted(WM_MRDK_UPLOAD_COURSE_DELETED), 1u);
    EXPECT_EQ(env_->Store().find("706"), std::string::npos);
    EXPECT_FALSE(ListShown(*transfers_.Uploads()));
    EXPECT_EQ(g_main_posted.back().wparam, 0u);
}

// An upload an earlier run packed and stored: its zip waits in the
// temporary folder, its entry in the store.
void StorePacked(const UploadPackItem& item) {
    ASSERT_TRUE(SaveUploadListItem(UploadListFilePath(), item));
    std::atomic<bool> no_cancel{false};
    ASSERT_EQ(PackUploadFiles(item, no_cancel), PackResult::kReady);
    UploadFileRecord record = RecordOfPackItem(std::make_shared<UploadPackItem>(item));
    ASSERT_TRUE(SaveUploadRecord(UploadListFilePath(), record, kStoredWaiting));
}

TEST_F(UploadWindowTest, StoredUploadsComeBackAtTheNextStartPackedOnesFirst) {
    // A packed upload whose zip waits in the temporary folder, and one
    // still to be packed from its file list.
    const std::string file = env_->MakeFile("a.txt", "stored");
    StorePacked(*NewItem(707, false, "course", {{file, "a.txt.osl"}}));
    auto to_pack = NewItem(708, true, "video", {{file, "a.flv"}});
    ASSERT_TRUE(SaveUploadListItem(UploadListFilePath(), *to_pack));

    ASSERT_TRUE(service_.SetRule(SlowUnzip("course")));
    ASSERT_TRUE(service_.SetRule(SlowUnzip("video")));
    // The packed one takes the first key; the one to pack comes on top.
    ASSERT_TRUE(WaitFor([&] { return Row(1) != nullptr; }));
    EXPECT_EQ(Control(0, kTitle)->GetText(), L"标题707");
    EXPECT_EQ(Control(1, kTitle)->GetText(), L"标题708");
    auto* list = static_cast<DuiLib::CListUI*>(
        Manager().GetPaintManager()->FindControl(L"UploadNOCompleteList"));
    EXPECT_EQ(list->GetItemIndex(Row(1)->control), 0);
    EXPECT_EQ(transfers_.UploadItemCount(), 2) << "the stored uploads count from the start";
    ASSERT_TRUE(WaitFor([&] { return Manager().Rows().empty(); }));
    EXPECT_EQ(transfers_.UploadItemCount(), 0);
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("course/707.zip")),
              (std::vector<std::string>{"a.txt.osl"}));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("video/708.zip")), (std::vector<std::string>{"a.flv"}));
    EXPECT_EQ(env_->Store().find("70"), std::string::npos);
}

// A run killed while it packed and while it removed an upload left a part
// file beside a stored upload's zip and a moved zip of no upload: both go
// when the uploads load, and the stored upload is sent from its own zip.
TEST_F(UploadWindowTest, TheUploadsLoadWithoutWhatAKilledRunLeft) {
    const std::string file = env_->MakeFile("b.txt", "stored");
    auto packed = NewItem(709, false, "course", {{file, "b.txt.osl"}});
    StorePacked(*packed);
    const std::string part = packed->localZipPath + ".4.part";
    const std::string moved =
        packed->localZipPath.substr(0, packed->localZipPath.rfind('/')) + "/710.zip.2.removed";
    mirel::test::WriteFile(part, std::string(4096, 'p'));
    mirel::test::WriteFile(moved, std::string(4096, 'r'));

    Manager();
    EXPECT_FALSE(PathExists(part));
    EXPECT_FALSE(PathExists(moved));
    // Its own zip stayed: the server gets it whole.
    ASSERT_TRUE(WaitFor([&] { return Manager().Rows().empty(); }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("course/709.zip")),
              (std::vector<std::string>{"b.txt.osl"}));
}

// The desktop's close only hides the window; minimised, the window leaves
// its activation to the default handling.
TEST_F(UploadWindowTest, TheDesktopsCloseHidesAndMinimisedActivationIsTheDefaults) {
    const win::HWND hwnd = Window();
    transfers_.ShowUploadManager(main_, false, true);
    ASSERT_TRUE(Manager().IsShown());
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, TRUE, 0), FALSE);
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    ASSERT_TRUE(win::IsIconic(hwnd));
    EXPECT_EQ(win::SendMessageW(hwnd, win::WM_NCACTIVATE, TRUE, 0), TRUE);
    win::SendMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_FALSE(Manager().IsShown());
}

class CutUploadWindowTest : public UploadWindowTest {
protected:
    void SetUp() override {
        cut_after_ = 100000;
        UploadWindowTest::SetUp();
    }
};

TEST_F(CutUploadWindowTest, ACutTransferFailsInRedWithANoticeAndARetryResumesItToTheEnd) {
    const std::string video = env_->MakeFile("big.flv", Bytes(3000000, 'b'));
    const int key = Submit(NewItem(710, true, "video", {{video, "大.flv"}}));
    ASSERT_TRUE(WaitFor([&] { return StateOf(key) == kRowFailed; }))
        << StateOf(key) << " " << win::utf8::Encode(Information(key)) << " "
        << ReadFile(env_->Ftp().PathOf("video/710.zip")).size();
    EXPECT_EQ(Information(key).rfind(L"上传失败-", 0), 0u) << Information(key);
    EXPECT_TRUE(Shows(key, kResumeButton));
    EXPECT_FALSE(Shows(key, kStopButton));
    EXPECT_EQ(Manager().Running(), 0);
    // The bar shows what the server kept, which the retry appends to, not
    // what was handed to the connection before the cut.
    const size_t held = ReadFile(env_->Ftp().PathOf("video/710.zip")).size();
    const size_t total = ReadFile(Row(key)->task->Record().localZipPath).size();
    ASSERT_EQ(held, 100000u);
    const int shown = static_cast<int>(held * 100 / total);
    EXPECT_EQ(static_cast<DuiLib::CProgressUI*>(Control(key, kProgress))->GetValue(), shown);
    EXPECT_EQ(Row(key)->task->Record().progress, shown);
    // The window is hidden: the failure is a notice too.
    EXPECT_EQ(
        notices_.notices,
        (std::vector<std::pair<int, std::wstring>>{{kUploadFailedNotice, L"标题710(说明710)"}}));

    Click(key, kResumeButton);
    ASSERT_TRUE(WaitFor([&] { return Row(key) == nullptr; }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("video/710.zip")),
              (std::vector<std::string>{"大.flv"}));
}

}  // namespace
}  // namespace upload_test

namespace upload_test {
namespace {

class QueueUploadWindowTest : public UploadWindowTest {
protected:
    void SetUp() override {
        UploadWindowTest::SetUp();
        setenv("MIREL_UPLOAD_HOST", silent_.Address().c_str(), 1);
    }
    void TearDown() override {
        silent_.Stop();
        UploadWindowTest::TearDown();
    }
    // The transfer's rate text, as the row's running transfer reports it.
    void Rate(int key, const std::string& text) {
        ASSERT_TRUE(PostPayload(Window(), WM_MRDK_UPLOAD_TIME_TEXT,
                                std::make_unique<std::string>(text),
                                UploadReportParam(key, Row(key)->task->Run())));
        window_test::Settle(Window());
    }
    // Submits an upload of one small file ("<name>.txt.osl" in the zip)
    // and waits until its transfer waits on the silent server; its key.
    int SubmitUploading(int id, const std::string& name) {
        const std::string file = env_->MakeFile(name + ".txt", name);
        const int key = Submit(NewItem(id, false, "course", {{file, name + ".txt.osl"}}));
        EXPECT_TRUE(WaitFor([&] { return StateOf(key) == kRowUploading; })) << key;
        return key;
    }
    mirel::test::SilentServer silent_;
};

TEST_F(QueueUploadWindowTest, ThreeTransfersAtATimeAPauseGivesItsSlotAndADeleteWaitsForTheThread) {
    const std::string file = env_->MakeFile("a.txt", "a");
    std::vector<std::string> zips;
    for (int id = 711; id < 715; ++id) {
        auto item = NewItem(id, false, "course", {{file, "a.txt.osl"}});
        zips.push_back(item->localZipPath);
        const int key = Submit(std::move(item));
        ASSERT_TRUE(WaitFor([&] { return StateOf(key) != kRowPacking; })) << key;
    }
    for (int key : {0, 1, 2}) {
        EXPECT_EQ(StateOf(key), kRowUploading) << key;
        EXPECT_TRUE(Shows(key, kStopButton)) << key;
    }
    EXPECT_TRUE(Shows(3, kWaitButton));
    EXPECT_EQ(Manager().Running(), 3);
    EXPECT_NE(env_->Store().find("状态=\"3\""), std::string::npos);

    // No rate told yet: the pause does nothing.
    Click(0, kStopButton);
    EXPECT_EQ(StateOf(0), kRowUploading);

    // Paused with its amounts; its slot goes to the waiting row.
    Rate(0, "剩余5秒 - 3.50/10.00MB(100.00 KB/秒)");
    Click(0, kStopButton);
    EXPECT_EQ(StateOf(0), kRowPaused);
    EXPECT_EQ(Information(0), L"3.50/10.00  已暂停");
    EXPECT_TRUE(Shows(0, kStartButton));
    EXPECT_FALSE(Shows(0, kStopButton));
    EXPECT_EQ(StateOf(3), kRowUploading);
    EXPECT_TRUE(Shows(3, kStopButton));
    EXPECT_EQ(Manager().Running(), 3);

    Rate(1, "正在计算剩余时间...");
    Click(1, kStopButton);
    EXPECT_EQ(Information(1), L"已暂停");
    EXPECT_EQ(Manager().Running(), 2);

    // Started again: one takes the free slot, the next waits for one.
    Click(0, kStartButton);
    EXPECT_EQ(StateOf(0), kRowUploading);
    EXPECT_EQ(Information(0), kWaiting);
    EXPECT_TRUE(Shows(0, kStopButton));
    // A report the stopped run still had on its way speaks for nothing.
    ASSERT_TRUE(win::PostMessageW(Window(), WM_MRDK_UPLOAD_FTP_FAILED, 0,
                                  UploadReportParam(0, Row(0)->task->Run() - 1)));
    window_test::Settle(Window());
    EXPECT_EQ(StateOf(0), kRowUploading);
    Click(1, kStartButton);
    EXPECT_EQ(StateOf(1), kRowWaiting);
    EXPECT_TRUE(Shows(1, kWaitButton));
    EXPECT_FALSE(Shows(1, kStartButton));
    EXPECT_EQ(Manager().Running(), 3);

    // A deleted uploading row frees its slot at once; its transfer stops
    // and its zip goes, the server still silent.
    env_->AnswerQuestion(true);
    Click(2, kDeleteButton);
    ASSERT_TRUE(WaitFor([&] { return Row(2) == nullptr; }));
    EXPECT_EQ(StateOf(1), kRowUploading);
    EXPECT_EQ(Manager().Running(), 3);
    EXPECT_TRUE(WaitFor([&] { return !PathExists(zips[2]); }));
    EXPECT_TRUE(PathExists(zips[0]));
}

// The same upload deleted and at once submitted again: the deleted row's
// end, whenever it comes, leaves the new row's zip alone.
TEST_F(QueueUploadWindowTest, AnUploadDeletedAndSubmittedAgainKeepsItsNewZip) {
    const int first = SubmitUploading(716, "first");
    const std::string zip = Row(first)->task->Record().localZipPath;
    env_->AnswerQuestion(true);
    Click(first, kDeleteButton);
    ASSERT_TRUE(WaitFor([&] { return Row(first) == nullptr; }));
    const int second = SubmitUploading(716, "second");
    ASSERT_TRUE(PathExists(zip));
    // Every thread of both rows ends: the server goes, then the window.
    silent_.Stop();
    transfers_.CloseUploadWindow();
    (void)second;
    ASSERT_TRUE(PathExists(zip));
    EXPECT_EQ(ZipEntries(zip), (std::vector<std::string>{"second.txt.osl"}));
    EXPECT_NE(env_->Store().find("716"), std::string::npos);
    for (const char* leftover : {".0.removed", ".0.part", ".1.part"}) {
        EXPECT_FALSE(PathExists(zip + leftover)) << leftover;
    }
}

// The window goes (the program's exit) while transfers wait on a silent
// FTP server and the service sits on an unzip request: it waits for none of
// them, stops them all and keeps every upload in the store.
TEST_F(QueueUploadWindowTest, TheWindowsEndWaitsForNoSilentServer) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/service/msct/course/unzip*", "stall": true})"));
    const int unzipping = SubmitUploading(717, "unzip");
    SubmitUploading(718, "stalled");
    // The first one's transfer is done as far as the window knows: the
    // service is asked to unzip it, and does not answer.
    ASSERT_TRUE(win::PostMessageW(Window(), WM_MRDK_UPLOAD_FTP_DONE, 0,
                                  UploadReportParam(unzipping, Row(unzipping)->task->Run())));
    ASSERT_TRUE(WaitFor([&] {
        return service_.CountRequests("/service/msct/course/unzipCourseware?courseId=717") == 1;
    }));
    const auto start = std::chrono::steady_clock::now();
    transfers_.CloseUploadWindow();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 2.0) << "the window waited for a server";
    EXPECT_NE(env_->Store().find("717"), std::string::npos);
    EXPECT_NE(env_->Store().find("718"), std::string::npos);
}

}  // namespace
}  // namespace upload_test

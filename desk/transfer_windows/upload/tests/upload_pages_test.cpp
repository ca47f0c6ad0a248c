// The tutoring section's upload form end to end: a real section page of the
// test service whose frame "contentFrame" asks for files through the page
// bridge, the open dialog answered through the dialog layer, the prompts
// clicked, the page told what was chosen, and the submission taken by the
// upload window through packing, a real FTP server and the service's unzip.
#include <gtest/gtest.h>

#include <memory>

#include "desk/browser/page_binding.h"
#include "desk/browser/section_table.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/transfer_windows/download/transfer_page_rows.h"
#include "desk/transfer_windows/upload/tests/upload_fixture.h"
#include "desk/transfer_windows/upload/upload_transfer_windows.h"
#include "desk/ui/modal_turn.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"

namespace upload_test {
namespace {

using cef_test::DialogAnswerer;
using cef_test::RunUntil;

// The main window as far as the upload messages reach it: the transfer
// windows' own rows.
class PagesTarget : public web_client_test::StandInRows {
public:
    explicit PagesTarget(TransferWindowsWithUploads& transfers) {
        AddTransferPageRows(rows_, transfers);
    }
    const PageMessageTable* FeatureRows() const override { return &rows_; }

private:
    PageMessageTable rows_;
};

class UploadPagesTest : public web_client_test::WebClientTest {
protected:
    void SetUp() override {
        WebClientTest::SetUp();
        env_ = std::make_unique<UploadEnvironment>(home_, service_.BaseUrl());
        ASSERT_TRUE(env_->Ftp().Running());
        target_ = std::make_unique<PagesTarget>(transfers_);
        client_->SetOwner(client_->MainWindow(), client_->Owner(), target_->FeatureRows());
        client_->MessageDelegates().Add("u-added", "|s*", [this](const PageMessage& page) {
            std::vector<std::string> values;
            for (size_t i = 0; i < page.arguments->GetSize(); ++i) {
                values.push_back(page.arguments->GetString(static_cast<int>(i)).ToString());
            }
            added_.push_back(values);
            return true;
        });
        client_->MessageDelegates().Add("u-ready", "|s", [this](const PageMessage&) {
            ++ready_;
            return true;
        });
        transfers_.SetMainClient(client_.get());
        transfers_.ShowUploadManager(main_, true, false);
    }
    void TearDown() override {
        transfers_.CloseUploadWindow();
        transfers_.SetMainClient(nullptr);
        env_.reset();
        WebClientTest::TearDown();
    }

    // The tutoring section's browser on the upload page; `form`: another
    // page for "contentFrame".
    void OpenSection(const std::string& form = "") {
        CefRefPtr<CefBrowser> main = OpenMain("/html/msct/index.html");
        section_ = OpenFromPage(main, kSectionMsct,
                                "/html/msct/upload.html" + (form.empty() ? "" : "?form=" + form));
        ASSERT_TRUE(section_);
        ASSERT_TRUE(RunUntil([&] {
            CefRefPtr<CefFrame> frame = section_->GetFrame(CefString("contentFrame"));
            return frame && !section_->IsLoading() && (ready_ > 0 || !form.empty());
        }));
    }
    void Run(const std::string& script, const char* frame = "contentFrame") {
        CefRefPtr<CefFrame> target =
            frame ? section_->GetFrame(CefString(frame)) : section_->GetMainFrame();
        ASSERT_TRUE(target);
        target->ExecuteJavaScript(script, "", 0);
    }
    // The page asks for a file; the dialog is answered with `file` (or
    // cancelled); what the dialog showed.
    win::DialogRecord Choose(const std::string& message, const std::string& name,
                             const std::string& file, const char* frame = "contentFrame") {
        DialogAnswerer answerer(file.empty() ? win::IDCANCEL : win::IDOK,
                                win::FromSystemPath(file));
        Run("choose('" + message + "', '" + name + "');", frame);
        return answerer.Seen();
    }
    // Settles the page's messages: a round trip through the bridge.
    void Settle() {
        const int before = ready_;
        Run("window.dispatchEvent(new Event('load'));");
        ASSERT_TRUE(RunUntil([&] { return ready_ > before; }));
    }
    std::wstring Refused(const std::function<void()>& act) {
        std::wstring said;
        env_->AnswerPrompt(&said);
        act();
        EXPECT_TRUE(RunUntil([&] { return env_->AllAnswered(); }));
        return said;
    }
    std::vector<std::string> Last() const {
        return added_.empty() ? std::vector<std::string>() : added_.back();
    }
    const UploadChoice& Choice() const { return transfers_.Pages().Choice(); }

    std::unique_ptr<UploadEnvironment> env_;
    DownloadList downloads_;
    ModalTurns turns_;
    TransferWindowsWithUploads transfers_{downloads_, turns_};
    std::unique_ptr<PagesTarget> target_;
    CefRefPtr<CefBrowser> section_;
    std::vector<std::vector<std::string>> added_;
    int ready_ = 0;
};

TEST_F(UploadPagesTest, AMicroCourseIsChosenCheckedAndSubmittedThroughToTheService) {
    OpenSection();
    const std::string video = env_->MakeFile("课.FLV", std::string(200000, 'v'));
    const std::string first = env_->MakeFile("a.pdf", "pdf");
    const std::string second = env_->MakeFile("b.DOCX", "docx");
    const std::string third = env_->MakeFile("c.txt", "txt");

    win::DialogRecord seen = Choose("selectVedio", "第一课", video);
    EXPECT_EQ(seen.kind, win::DialogKind::kOpenFile);
    EXPECT_EQ(seen.caption, L"选择微课文件");
    EXPECT_EQ(seen.owner, main_);
    ASSERT_TRUE(RunUntil([&] { return added_.size() == 1; }));
    EXPECT_EQ(Last(), (std::vector<std::string>{"video", "课.FLV", "第一课.FLV"}));

    EXPECT_EQ(Choose("selectExercise", "习题一", first).caption, L"选择文件");
    ASSERT_TRUE(RunUntil([&] { return added_.size() == 2; }));
    EXPECT_EQ(Last(), (std::vector<std::string>{"exercise", "a.pdf", "习题一.pdf.osl", "3"}));
    EXPECT_EQ(Refused([&] { Choose("selectExercise", "again", first); }),
              L"该文件已被添加,不能重复添加！");
    Choose("selectExercise", "习题二", second);
    ASSERT_TRUE(RunUntil([&] { return added_.size() == 3; }));
    EXPECT_EQ(Last()[3], "4");
    Run("removeExercise(3);");
    Choose("selectExercise", "习题三", third);
    ASSERT_TRUE(RunUntil([&] { return added_.size() == 4; }));
    EXPECT_EQ(Last()[3], "5");

    // Refusals keep the choice: a wrong type, a file that is not there, a
    // page name made to leave the zip (the page's fault, not the file's), a
    // cancelled dialog.
    const std::string notes = env_->MakeFile("notes.md", "md");
    const std::wstring format = L"你所选择的文件格式不符合要求，请重新选择！";
    EXPECT_EQ(Refused([&] { Choose("selectExercise", "笔记", notes); }), format);
    // A typed name of a file that is not there is told as such.
    const std::string gone = first.substr(0, first.rfind('/')) + "/不在.pdf";
    EXPECT_EQ(Refused([&] { Choose("selectExercise", "没有", gone); }),
              L"所选文件不存在，可能已被删除或移动，请重新选择！");
    EXPECT_EQ(Refused([&] { Choose("selectExercise", "../x", third); }),
              L"页面给出的文件名无效，请刷新页面后重新选择！");
    Choose("selectExercise", "x", "");
    Settle();
    EXPECT_EQ(added_.size(), 4u);
    EXPECT_EQ(Choice().Exercises().size(), 2u);

    // A submission whose id or remote folder the page got wrong is told as
    // such: the chosen files were fine.
    EXPECT_EQ(Refused([&] { Run("submit('submitAddVedio', 0, 't', 'd', 'video');"); }),
              L"页面给出的作品编号无效，请刷新页面后重新提交！");
    EXPECT_EQ(Refused([&] { Run("submit('submitAddVedio', 801, 't', 'd', '../up');"); }),
              L"页面给出的上传位置无效，请刷新页面后重新提交！");
    EXPECT_EQ(Choice().VideoFiles().size(), 3u);

    // The service unzips a second late, so the row is there to be seen.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/msct/video/unzip*", "body": "1", "delay": 1, "times": 1})"));
    Run("submit('submitAddVedio', 801, '标题', '说明', 'video/2026');");
    ASSERT_TRUE(RunUntil([&] { return transfers_.Uploads()->Rows().size() == 1; }));
    EXPECT_TRUE(Choice().VideoFiles().empty());
    ASSERT_TRUE(WaitFor([&] { return transfers_.Uploads()->Rows().empty(); }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("video/2026/801.zip")),
              (std::vector<std::string>{"习题三.txt.osl", "习题二.DOCX.osl", "第一课.FLV"}));
    EXPECT_EQ(service_.CountRequests("/service/msct/video/unzipVedio?vedioId=801"), 1u);

    // The page's "uploadManager" shows the window.
    Run("openManager();");
    ASSERT_TRUE(RunUntil([&] { return transfers_.Uploads()->IsShown(); }));
}

TEST_F(UploadPagesTest, CoursewareIsSubmittedWithoutTheNetworkCheckAndReplacedSilently) {
    OpenSection();
    const std::string one = env_->MakeFile("one.ppt", "1");
    const std::string two = env_->MakeFile("two.xlsx", "2");
    Choose("selectCourseware", "课件", one);
    Choose("selectCourseware", "课件", two);
    ASSERT_TRUE(RunUntil([&] { return added_.size() == 2; }));
    EXPECT_EQ(Last(), (std::vector<std::string>{"courseware", "two.xlsx", "课件.xlsx.osl"}));
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/msct/course/unzip*", "body": "1", "delay": 1, "times": 1})"));
    Run("submit('submitAddCourseware', 802, '课件', '说明', 'course');");
    ASSERT_TRUE(RunUntil([&] { return transfers_.Uploads()->Rows().size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return transfers_.Uploads()->Rows().empty(); }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("course/802.zip")),
              (std::vector<std::string>{"课件.xlsx.osl"}));
    EXPECT_TRUE(Choice().CoursewareFiles().empty());
}

TEST_F(UploadPagesTest, AChosenFileIsToldToNoFrameOfAnotherOrigin) {
    mirel::test::TestService foreign;
    ASSERT_TRUE(foreign.Running());
    OpenSection(foreign.BaseUrl() + "/html/msct/upload_form.html");
    ASSERT_TRUE(RunUntil([&] {
        CefRefPtr<CefFrame> frame = section_->GetFrame(CefString("contentFrame"));
        return frame && frame->GetURL().ToString().rfind(foreign.BaseUrl(), 0) == 0;
    }));
    // The service's own page asks; the frame that would list it is foreign.
    const std::string video = env_->MakeFile("v.flv", "v");
    DialogAnswerer answerer(win::IDOK, win::FromSystemPath(video));
    Run("app.sendMessage('selectVedio', ['第一课']);", nullptr);
    EXPECT_EQ(answerer.Seen().kind, win::DialogKind::kOpenFile);
    // Told to the foreign frame, it would report to its own server at once.
    Run("addVedioFile('probe', 'probe');");
    ASSERT_TRUE(RunUntil([&] { return foreign.CountRequests("/html/msct/seen") == 1; }));
    EXPECT_EQ(foreign.Requests().find("v.flv"), std::string::npos);
    EXPECT_TRUE(Choice().Video().path.empty());
}

}  // namespace
}  // namespace upload_test

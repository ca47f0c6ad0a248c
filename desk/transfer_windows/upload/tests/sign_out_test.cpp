// Sign-out and the member's uploads, in the real main window of this
// process with the real upload window and the tutoring section's upload
// form: a member signs in and out through the section's page while an
// upload is on its way to a real FTP server and the test service.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desk/browser/page_binding.h"
#include "desk/browser/section_table.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/recording_parts.h"
#include "desk/shell/transfer_windows_role.h"
#include "desk/transfer_windows/upload/tests/upload_fixture.h"
#include "desk/transfer_windows/upload/upload_manager.h"
#include "desk/transfer_windows/upload/upload_transfer_windows.h"
#include "desk/ui/modal_turn.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/files.h"

namespace upload_test {
namespace {

using cef_test::RunUntil;

class SignOutTest : public main_frame_test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        env_ = std::make_unique<UploadEnvironment>(home_, service_.BaseUrl());
        ASSERT_TRUE(env_->Ftp().Running());
        MainFrameParts parts = recording_.Parts();
        parts.transfers = &transfers_;
        frame_parts_ = parts;
    }
    void TearDown() override {
        MainFrameFixture::TearDown();
        transfers_.CloseUploadWindow();
        env_.reset();
    }

    CefRefPtr<CefBrowser> Section() { return web_client_->Sections().BrowserOf(kSectionMsct); }
    // The tutoring section's browser, on its home page.
    bool SectionShowsItsHome() {
        return RunUntil([&] {
            return Section() && !Section()->IsLoading() &&
                   Section()->GetMainFrame()->GetURL().ToString().find("/html/msct/index") !=
                       std::string::npos;
        });
    }
    CefRefPtr<CefFrame> Form() {
        CefRefPtr<CefBrowser> section = Section();
        return section ? section->GetFrame(CefString("contentFrame")) : nullptr;
    }
    void InForm(const std::string& script) {
        CefRefPtr<CefFrame> form = Form();
        ASSERT_TRUE(form);
        form->ExecuteJavaScript(script, "", 0);
    }

    main_frame_test::RecordingParts recording_;
    DownloadList downloads_;
    ModalTurns turns_;
    TransferWindowsWithUploads transfers_{downloads_, turns_};
    std::unique_ptr<UploadEnvironment> env_;
};

// The sign-out stops no upload and forgets no chosen file: the upload goes
// on to the service's unzip, and the choice is still there to submit.
TEST_F(SignOutTest, TheUploadsGoOnAndTheChosenFilesStay) {
    // The service takes its time to unzip, so the upload is under way when
    // the member signs out.
    ASSERT_TRUE(service_.SetRule(
        R"({"path": "/service/msct/course/unzip*", "body": "1", "delay": 3, "times": 1})"));
    MainFrame* frame = Open();
    int ready = 0;
    int added = 0;
    web_client_->MessageDelegates().Add("u-ready", "|s", [&](const PageMessage&) {
        ++ready;
        return true;
    });
    web_client_->MessageDelegates().Add("u-added", "|s*", [&](const PageMessage&) {
        ++added;
        return true;
    });
    ASSERT_TRUE(SectionShowsItsHome());
    // Signed in by the page: the upload window is made.
    Section()->GetMainFrame()->ExecuteJavaScript(
        "app.sendMessage('login', [9, 2, '', '', '', 'n', 'n', 's', 2, '', '', 1, 1]);", "", 0);
    ASSERT_TRUE(RunUntil([&] { return frame->Account().IsSignedIn(); }));
    ASSERT_TRUE(RunUntil([&] { return transfers_.Uploads() != nullptr; }));
    ASSERT_TRUE(SectionShowsItsHome());
    Section()->GetMainFrame()->LoadURL(service_.BaseUrl() + "/html/msct/upload.html");
    ASSERT_TRUE(RunUntil([&] { return ready > 0; }));

    const std::string courseware = env_->MakeFile("chosen.ppt", "chosen");
    {
        cef_test::DialogAnswerer answerer(win::IDOK, win::FromSystemPath(courseware));
        InForm("choose('selectCourseware', '课件');");
        answerer.Seen();
    }
    ASSERT_TRUE(RunUntil([&] { return added == 1; }));
    const std::string file = env_->MakeFile("sent.txt", "sent");
    ASSERT_TRUE(PostPayload(transfers_.UploadWindowHandle(), WM_MRDK_UPLOAD_ITEM_ADDED,
                            NewItem(731, false, "course", {{file, "sent.txt.osl"}})));
    ASSERT_TRUE(WaitFor([&] {
        return service_.CountRequests("/service/msct/course/unzipCourseware?courseId=731") == 1;
    }));

    InForm("app.sendMessage('logout', []);");
    ASSERT_TRUE(RunUntil([&] { return !frame->Account().IsSignedIn(); }));
    ASSERT_EQ(transfers_.Uploads()->Rows().size(), 1u);
    EXPECT_EQ(transfers_.Uploads()->Rows().front().state, kRowUploading);
    EXPECT_EQ(transfers_.Pages().Choice().Courseware().path, courseware);

    // The service's answer ends the upload as it would have signed in.
    ASSERT_TRUE(WaitFor([&] { return transfers_.Uploads()->Rows().empty(); }));
    EXPECT_EQ(ZipEntries(env_->Ftp().PathOf("course/731.zip")),
              (std::vector<std::string>{"sent.txt.osl"}));
    EXPECT_EQ(env_->Store().find("731"), std::string::npos);
}

}  // namespace
}  // namespace upload_test

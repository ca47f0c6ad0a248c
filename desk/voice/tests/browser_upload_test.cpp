// The spoken answer posted through the main browser (the main window's
// message 953): the real engine against the local test service, which
// shows its reply page in the main frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/crypto/base64.h"
#include "desk/browser/page_transfer.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/voice/sound_upload.h"
#include "desk/voice/tests/received_uploads.h"
#include "platform/win/files.h"

namespace web_client_test {
namespace {

using cef_test::RunUntil;

class BrowserUploadTest : public WebClientTest {};

// The service sees one form-encoded request: every field but "test" arrives as plain text, and
// "test" holds the recording's bytes as Base64. The answer's errqId mixes non-ASCII text, a space,
// "&" and "=", so it only comes back unchanged if the form encoding escapes each of them.
TEST_F(BrowserUploadTest, TheBrowserPostsTheAnswerAsAFormAndShowsTheReply) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/ctbj/index.html");
    ASSERT_TRUE(main);
    const std::string recording = mirel::test::MakeBytes(5000, 9);
    const std::string path = home_.DataHome() + "/Mirel/mr.mp3";
    std::filesystem::create_directories(home_.DataHome() + "/Mirel");
    mirel::test::WriteFile(path, recording);
    const VoiceAnswer answer{win::FromSystemPath(path), "11", "错题 22&=", "3"};

    UploadSoundsViaBrowser(main, answer);
    // The first wait checks that the service took exactly one request. The second waits until the
    // main frame shows the reply page at the upload address.
    ASSERT_TRUE(RunUntil([&] { return service_.CountRequests(kSoundUploadPath) == 1; }));
    ASSERT_TRUE(RunUntil([&] { return main->GetMainFrame()->GetURL() == Url(kSoundUploadPath); }));

    const auto uploads = voice_test::ReceivedUploads(service_.BaseUrl());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content_type, "application/x-www-form-urlencoded");
    std::string fields;
    std::string file;
    // Parts are read in the order the service received them. "test" is decoded back to bytes, and
    // the others are joined as name=value; so the check also proves the field order.
    for (const voice_test::ReceivedPart& part : uploads[0].parts) {
        if (part.name == "test") {
            const std::vector<std::uint8_t> sound = mirel::Base64Decode(part.data);
            file.assign(sound.begin(), sound.end());
        } else {
            fields += part.name + "=" + part.data + ";";
        }
    }
    EXPECT_EQ(fields, "mid=11;errqId=错题 22&=;voxTime=3;");
    EXPECT_EQ(file, recording);
}

// A file that does not exist and a null browser must both post nothing. The half-second run leaves
// time for any request that would still arrive.
TEST_F(BrowserUploadTest, NoRecordingNoPost) {
    CefRefPtr<CefBrowser> main = OpenMain("/html/ctbj/index.html");
    ASSERT_TRUE(main);
    VoiceAnswer none;
    none.m_VoiceAnswerFile = win::FromSystemPath(home_.DataHome() + "/Mirel/none.mp3");
    UploadSoundsViaBrowser(main, none);
    UploadSoundsViaBrowser(nullptr, none);
    cef_test::RunFor(500);
    EXPECT_EQ(service_.CountRequests(kSoundUploadPath), 0u);
}

}  // namespace
}  // namespace web_client_test

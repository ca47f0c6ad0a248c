// The spoken answer in the real program: the wrong-question notebook's page
// holds its record button, the program records the test's tone through the
// sound input, the page's "Message.CTBJ" stops it, and the answer arrives
// at the test service.

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "desk/voice/tests/received_uploads.h"
#include "platform/win/ui/window.h"
#include "tests/support/alsa_test_pcm.h"
#include "tests/support/mp3_check.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using desk_test::DeskProgram;

constexpr char kMsctHome[] = "/html/msct/index.html?currentEdu=2";
constexpr int kCtbjTab = 5;
constexpr char kSoundUploadPath[] = "/service/ctbj/ctbj/upsounds";

// The section's page with the answer's frame "right", as the service
// serves it for a question answered by voice.
constexpr char kSectionPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>错题笔记</title></head>
<body><h1>错题笔记</h1>
<iframe name="right" src="/html/ctbj/right.html"></iframe>
</body></html>)";

// The answer's frame with a student in it: once the program has hooked the
// record button (a release with no press then writes "0"), the button is
// held for three seconds, and the page reports the answer as the service's
// pages do.
constexpr char kAnswerFrame[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head>
<body><button id="beginBtn">按住说话</button><input id="voxTime" type="hidden">
<script>
var button = document.getElementById('beginBtn');
var held = document.getElementById('voxTime');
function fire(type) { button.dispatchEvent(new MouseEvent(type, {bubbles: true})); }
var probe = setInterval(function () {
  held.setAttribute('value', 'x');
  fire('mouseup');
  if (held.getAttribute('value') !== '0') return;
  clearInterval(probe);
  fire('mousedown');
  setTimeout(function () {
    fire('mouseup');
    app.sendMessage('Message.CTBJ', ['11', '22', held.getAttribute('value')]);
  }, 3000);
}, 200);
</script></body></html>)";

std::string Rule(const std::string& path, const std::string& body) {
    Json::Value rule;
    rule["path"] = path;
    rule["body"] = body;
    rule["headers"]["Content-Type"] = "text/html; charset=utf-8";
    return Json::writeString(Json::StreamWriterBuilder(), rule);
}

TEST(VoiceProgramTest, ARecordButtonHeldOnTheSectionPageUploadsTheSpokenAnswer) {
    const std::string other = desk_test::AnotherMirelDeskRuns();
    ASSERT_TRUE(other.empty()) << other;
    mirel::test::TestHome home;
    mirel::test::TestService service;
    ASSERT_TRUE(service.Running());
    mirel::test::AlsaTestPcm input(home.Tmp(), mirel::test::MakeTone(30.0, 2, 440, 440));
    ASSERT_TRUE(service.SetRule(Rule("/html/ctbj/index.html", kSectionPage)));
    ASSERT_TRUE(service.SetRule(Rule("/html/ctbj/right.html", kAnswerFrame)));

    DeskProgram program(service.BaseUrl());
    ASSERT_TRUE(program.WaitForMainWindow());
    ASSERT_TRUE(desk_test::WaitForPageLoaded(service, kMsctHome));
    const win::POINT tab = desk_test::TabCentre(kCtbjTab);
    program.Click(tab.x, tab.y);

    ASSERT_TRUE(
        mirel::test::Poll([&] { return service.CountRequests(kSoundUploadPath) > 0; }, 60000))
        << "no answer arrived";
    const auto uploads = voice_test::ReceivedUploads(service.BaseUrl());
    ASSERT_EQ(uploads.size(), 1u);
    const std::vector<voice_test::ReceivedPart>& parts = uploads[0].parts;
    ASSERT_EQ(parts.size(), 5u);
    const std::string recorded = mirel::test::ReadFile(home.DataHome() + "/Mirel/mr.mp3");
    EXPECT_EQ(parts[0].name, "sendfile");
    EXPECT_EQ(parts[0].filename, "mr.mp3");
    EXPECT_EQ(parts[0].data, recorded);
    EXPECT_EQ(parts[1].name + "=" + parts[1].data, "mid=11");
    EXPECT_EQ(parts[2].name + "=" + parts[2].data, "errqId=22");
    EXPECT_EQ(parts[3].name, "voxTime");
    EXPECT_GE(std::stoi("0" + parts[3].data), 3);
    EXPECT_EQ(parts[4].name + "=" + parts[4].data, "filename=mr.mp3");

    // The answer is the tone, in stereo, for about as long as the button
    // was held.
    const mirel::test::DecodedMp3 decoded =
        mirel::test::DecodeMp3File(home.DataHome() + "/Mirel/mr.mp3");
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_GT(decoded.Seconds(), 2.5);
    EXPECT_LT(decoded.Seconds(), 6.0);
    EXPECT_GT(mirel::test::ToneEnergy(decoded.samples, 2, 0, 22050, 440),
              100 * mirel::test::ToneEnergy(decoded.samples, 2, 0, 22050, 1000));

    win::HWND main_window = program.WaitForMainWindow(5000);
    ASSERT_TRUE(main_window);
    win::PostMessageW(main_window, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(program.WaitForExit(30000), 0);
}

}  // namespace

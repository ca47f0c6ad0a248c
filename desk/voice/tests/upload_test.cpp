// The spoken answer's upload against the local test service: what the
// service receives, part by part, and how failures end.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "desk/browser/page_transfer.h"
#include "desk/voice/sound_upload.h"
#include "desk/voice/tests/received_uploads.h"
#include "platform/win/files.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::test::MakeBytes;
using mirel::test::Poll;
using mirel::test::WriteFile;
using voice_test::PartNames;
using voice_test::ReceivedPart;
using voice_test::ReceivedUploads;

// A loopback port nothing listens on.
int ClosedPort() {
    // Binding port 0 makes the system choose a free loopback port, getsockname reads which one,
    // and closing the socket leaves nothing listening there, so connecting to it fails at once.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// The MirelDesk log as text (it is UTF-16LE; the lines looked for are ASCII).
std::string LogText(const std::string& data_home) {
    const std::string bytes =
        mirel::test::ReadFile(data_home + "/Mirel/crashdump/MRlog/MirelDesk.log");
    std::string text;
    // Keeps the low byte of each two-byte unit whose high byte is zero and writes '?' otherwise; a
    // trailing odd byte is skipped. For example the bytes 'O',0,'K',0 give "OK".
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += bytes[i + 1] == 0 ? bytes[i] : '?';
    }
    return text;
}

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.Running());
        // The third argument 1 overwrites any earlier value, so each test starts with the
        // program's uploads aimed at this service; FailuresAreToldAndLogged changes it partway
        // through.
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    }

    // The page's answer as the bridge stores it, with the recording at
    // `path` holding `bytes`.
    void Answer(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, bytes);
        // The fields after the path are the values the first test expects as mid, errqId and
        // voxTime; the Chinese text and the '&' and '=' check that form text arrives unchanged.
        answer_ = {win::FromSystemPath(path), "11", "错题-22&=", "3"};
    }

    // Uploads through the program's worker and waits for the outcomes.
    std::vector<SoundUploadOutcome> UploadAll(int count) {
        // The callback may run off the test's thread, so the list is guarded for both it and the
        // poll below.
        std::mutex lock;
        std::vector<SoundUploadOutcome> outcomes;
        {
            // Ending this scope destroys the worker before the outcomes are returned.
            SoundUploads uploads([&](const SoundUploadOutcome& outcome) {
                std::lock_guard<std::mutex> hold(lock);
                outcomes.push_back(outcome);
            });
            for (int i = 0; i < count; ++i) {
                UploadSoundsViaCurl(uploads, answer_);
            }
            // EXPECT rather than ASSERT: after a timeout the outcomes that did arrive are still
            // returned, and the callers' size checks report the shortfall.
            EXPECT_TRUE(Poll(
                [&] {
                    std::lock_guard<std::mutex> hold(lock);
                    return outcomes.size() == static_cast<size_t>(count);
                },
                30000));
        }
        return outcomes;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    // The page's answer, as the main browser client keeps it.
    VoiceAnswer answer_;
};

TEST_F(UploadTest, TheServiceGetsTheFileAndTheAnswersFieldsInOrderWithTheBaseNameOnly) {
    // Bytes that look like the form's own syntax must not end a part.
    const std::string recording =
        MakeBytes(30000, 7) + "\r\n--boundary\r\n" + MakeBytes(100, 8) + std::string(1, '\0');
    // The user's folder carries their name; the service never sees it.
    Answer(home_.DataHome() + "/张 三/Mirel/mr.mp3", recording);

    const std::vector<SoundUploadOutcome> outcomes = UploadAll(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, SoundUploadResult::kSent) << DescribeSoundUpload(outcomes[0]);

    const auto uploads = ReceivedUploads(service_.BaseUrl());
    ASSERT_EQ(uploads.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    EXPECT_EQ(uploads[0].content_type.rfind("multipart/form-data; boundary=", 0), 0u);
    const std::vector<ReceivedPart>& parts = uploads[0].parts;
    // ASSERT, since the checks below index parts 0 to 4.
    ASSERT_EQ(PartNames(uploads[0]),
              (std::vector<std::string>{"sendfile", "mid", "errqId", "voxTime", "filename"}));
    EXPECT_EQ(parts[0].filename, "mr.mp3");
    EXPECT_EQ(parts[0].content_type, "application/octet-stream");
    EXPECT_EQ(parts[0].data, recording);
    EXPECT_EQ(parts[1].data, "11");
    EXPECT_EQ(parts[2].data, "错题-22&=");
    EXPECT_EQ(parts[3].data, "3");
    EXPECT_EQ(parts[4].data, "mr.mp3");
    // From index 1 on, every part is a plain field: only the file part carries a filename.
    for (size_t i = 1; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].filename, "(none)") << parts[i].name;
    }
    const std::string requests = service_.Requests();
    // The raw requests hold no 100-continue expectation and no trace of the data home's path.
    EXPECT_EQ(requests.find("100-continue"), std::string::npos);
    EXPECT_EQ(requests.find(home_.DataHome()), std::string::npos);
}

TEST_F(UploadTest, EachUploadCarriesTheRecordingAsItWasWhenAskedFor) {
    // The next recording overwrites the same path while the first upload
    // may still be on its way.
    const std::string path = home_.DataHome() + "/Mirel/mr.mp3";
    // Different lengths and seeds keep the two recordings apart.
    const std::string first = MakeBytes(20000, 1);
    const std::string second = MakeBytes(25000, 2);
    std::mutex lock;
    std::vector<SoundUploadOutcome> outcomes;
    {
        SoundUploads uploads([&](const SoundUploadOutcome& outcome) {
            std::lock_guard<std::mutex> hold(lock);
            outcomes.push_back(outcome);
        });
        Answer(path, first);
        UploadSoundsViaCurl(uploads, answer_);
        // Rewrites the same path right after the first request was queued.
        Answer(path, second);
        UploadSoundsViaCurl(uploads, answer_);
        ASSERT_TRUE(Poll(
            [&] {
                std::lock_guard<std::mutex> hold(lock);
                return outcomes.size() == 2;
            },
            30000));
    }
    std::vector<std::string> sent;
    for (const auto& upload : ReceivedUploads(service_.BaseUrl())) {
        ASSERT_FALSE(upload.parts.empty());
        sent.push_back(upload.parts[0].data);
    }
    // The two uploads may reach the service in either order, so both lists are sorted before
    // comparing.
    std::sort(sent.begin(), sent.end());
    std::vector<std::string> expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
}

TEST_F(UploadTest, FailuresAreToldAndLogged) {
    // PostSpokenAnswer takes the bytes in hand and a full URL, so these cases skip the file and
    // the worker.
    SpokenAnswer answer;
    answer.file_name = "mr.mp3";
    answer.file_bytes = MakeBytes(1000, 3);
    struct Case {
        const char* what;
        std::string url;
        const char* rule;
        SoundUploadResult expected;
    } cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(ClosedPort()) + kSoundUploadPath,
         nullptr, SoundUploadResult::kUnreachable},
        {"an error status", service_.BaseUrl() + kSoundUploadPath,
         R"({"path": "/service/ctbj/ctbj/upsounds", "status": 500, "times": 1})",
         SoundUploadResult::kRefused},
        {"a cut reply", service_.BaseUrl() + kSoundUploadPath,
         R"({"path": "/service/ctbj/ctbj/upsounds", "body": "0123456789", "close_after": 3,
             "times": 1})",
         SoundUploadResult::kUnreachable},
    };
    // Each rule is installed right before its own post; the closed-port case needs none.
    for (const Case& c : cases) {
        if (c.rule) {
            ASSERT_TRUE(service_.SetRule(c.rule));
        }
        EXPECT_EQ(PostSpokenAnswer(c.url, answer).result, c.expected) << c.what;
    }

    // Through the program's worker: the failure reaches the log.
    setenv("MIREL_SERVICE_ROOT", ("http://127.0.0.1:" + std::to_string(ClosedPort())).c_str(), 1);
    // With the worker aimed at a closed port, its one upload fails as unreachable and the failure
    // is logged.
    Answer(home_.DataHome() + "/Mirel/mr.mp3", "sound");
    const std::vector<SoundUploadOutcome> outcomes = UploadAll(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, SoundUploadResult::kUnreachable);
    EXPECT_NE(LogText(home_.DataHome()).find("spoken answer not uploaded: the service was not"),
              std::string::npos);

    // No recorded file: nothing is sent.
    setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    // Clears what the direct posts above left on the service, so the count below covers only this
    // upload.
    service_.Reset();
    // Only the path changes; no file exists there.
    answer_.m_VoiceAnswerFile = win::FromSystemPath(home_.DataHome() + "/Mirel/none.mp3");
    {
        // No callback here: the log and the request count are the only evidence.
        SoundUploads uploads;
        UploadSoundsViaCurl(uploads, answer_);
    }
    EXPECT_EQ(service_.CountRequests(kSoundUploadPath), 0u);
    EXPECT_NE(LogText(home_.DataHome()).find("the recorded file could not be read"),
              std::string::npos);
}

TEST_F(UploadTest, AServiceThatNeverAnswersDoesNotHoldTheProgramsEnd) {
    // The service takes the request and never replies.
    ASSERT_TRUE(service_.SetRule(R"({"path": "/service/ctbj/ctbj/upsounds", "stall": true})"));
    Answer(home_.DataHome() + "/Mirel/mr.mp3", MakeBytes(1000, 4));
    std::atomic<int> cancelled{0};
    {
        SoundUploads uploads([&](const SoundUploadOutcome& outcome) {
            // The comparison adds 1 only for a cancelled outcome; atomic because the callback may
            // run on the worker's thread.
            cancelled += outcome.result == SoundUploadResult::kCancelled;
        });
        UploadSoundsViaCurl(uploads, answer_);
        // Waiting until the request has reached the service ensures the worker is mid-transfer
        // when the scope ends.
        ASSERT_TRUE(Poll([&] { return service_.CountRequests(kSoundUploadPath) == 1; }, 10000));
    }
    // Ended by the cancel, not by the transfer's five-minute limit.
    EXPECT_EQ(cancelled, 1);
}

}  // namespace

// The one opener of the desktop with a stand-in for xdg-open that writes
// down when each launch starts and ends: a burst starts one launch of a kind
// at a time and only a few in all, a repeat of a target is dropped, the
// kinds do not wait for each other, the opener's end decides what the
// caller is told, and a page that asks on its own gets a few openings a
// minute.

#include "common/sysutil/desktop_opener.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"

namespace {

using mirel::OpenKind;
using mirel::OpenRequest;
using mirel::test::Poll;
using mirel::test::ReadFile;

std::string Why(const mirel::OpenEnd& end) {
    switch (end.failure) {
        case mirel::OpenFailure::kNone:
            return "none";
        case mirel::OpenFailure::kGone:
            return "gone";
        case mirel::OpenFailure::kNoApplication:
            return "no application";
        case mirel::OpenFailure::kNoFileManager:
            return "no file manager";
        case mirel::OpenFailure::kNoOpener:
            return "no opener";
        case mirel::OpenFailure::kOpenerFailed:
            return "opener failed";
    }
    return "?";
}

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = home_.Root() + "/opened.log";
        const std::string opener = home_.Root() + "/opener";
        // "fail:..." ends with 3, "stay:..." keeps running, anything else
        // ends with 0 after a moment.
        mirel::test::WriteFile(opener, "#!/bin/sh\nexec >/dev/null 2>&1\necho \"start $1\" >> '" +
                                           log_ +
                                           "'\ncase \"$1\" in\n"
                                           "  fail:*) code=3 ;;\n"
                                           "  stay:*) sleep 8; code=0 ;;\n"
                                           "  *) sleep 0.1; code=0 ;;\n"
                                           "esac\necho \"end $1\" >> '" +
                                           log_ + "'\nexit $code\n");
        chmod(opener.c_str(), 0755);
        opener_ = win::FromSystemPath(opener);
    }

    void TearDown() override { mirel::SetOpenerClock({}); }

    OpenRequest Open(const std::string& target, OpenKind kind = OpenKind::kWebAddress,
                     mirel::OpenCause cause = mirel::OpenCause::kUserAction) {
        return mirel::OpenOnDesktop(
            win::FromSystemPath(target), kind,
            [this, target](const mirel::OpenEnd& end) {
                std::lock_guard<std::mutex> lock(lock_);
                told_.push_back(target + (end.opened ? " opened" : " failed"));
            },
            opener_, cause);
    }
    std::vector<std::string> Told() {
        std::lock_guard<std::mutex> lock(lock_);
        return told_;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(log_));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    mirel::test::TestHome home_;
    std::string log_;
    std::wstring opener_;
    std::mutex lock_;
    std::vector<std::string> told_;
};

TEST_F(DesktopOpener, ABurstStartsOneLaunchOfAKindAtATimeAndOnlyAFewInAll) {
    // The same payment page three hundred times: one launch.
    EXPECT_EQ(Open("https://pay.example/order?1"), OpenRequest::kAccepted);
    for (int i = 1; i < 300; ++i) {
        EXPECT_EQ(Open("https://pay.example/order?1"), OpenRequest::kRepeated);
    }
    ASSERT_TRUE(Poll([&] { return Told().size() == 1; }, 10000));

    // Fifty pages in a burst: the running one and a few waiting; the others
    // are dropped. The waiting ones start one after another.
    size_t accepted = 0;
    for (int i = 0; i < 50; ++i) {
        accepted +=
            Open("https://pay.example/order?n=" + std::to_string(i)) == OpenRequest::kAccepted;
    }
    EXPECT_EQ(accepted, 1 + mirel::kOpenWaitingMax);
    ASSERT_TRUE(Poll([&] { return Told().size() == 1 + accepted; }, 20000));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2 * (1 + accepted));
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].substr(0, 6), "start ") << i;
        EXPECT_EQ(lines[i + 1], "end " + lines[i].substr(6)) << "launches overlapped at " << i;
    }

    // A kind does not wait for another: a file opens while a web page's
    // launch still runs.
    EXPECT_EQ(Open("stay:https://pay.example/long"), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Lines().size() == lines.size() + 1; }, 5000));
    EXPECT_EQ(Open("/home/someone/试卷.mr", OpenKind::kFile), OpenRequest::kAccepted);
    EXPECT_TRUE(Poll(
        [&] { return ReadFile(log_).find("end /home/someone/试卷.mr\n") != std::string::npos; },
        3000));
    // The long launch hands its turn over before the test ends.
    EXPECT_TRUE(Poll([&] { return Told().size() == 3 + accepted; }, mirel::kOpenHandOverMs + 5000));
}

TEST_F(DesktopOpener, TheOpenersEndDecidesWhatTheCallerIsTold) {
    EXPECT_EQ(Open("fail:/a.mr", OpenKind::kFile), OpenRequest::kAccepted);
    EXPECT_EQ(Open("/b.mr", OpenKind::kFile), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Told().size() == 2; }, 10000));
    EXPECT_EQ(Told(), (std::vector<std::string>{"fail:/a.mr failed", "/b.mr opened"}));

    // An opener that keeps running (the program it started in the
    // foreground) counts as opened after a while, and the kind's next
    // launch follows.
    EXPECT_EQ(Open("stay:/c.mr", OpenKind::kFile), OpenRequest::kAccepted);
    EXPECT_EQ(Open("/d.mr", OpenKind::kFile), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Told().size() == 4; }, mirel::kOpenHandOverMs + 5000));
    EXPECT_EQ(Told()[2], "stay:/c.mr opened");
    EXPECT_EQ(Told()[3], "/d.mr opened");

    // By now a repeat is a new request again.
    EXPECT_EQ(Open("/b.mr", OpenKind::kFile), OpenRequest::kAccepted);

    ASSERT_TRUE(Poll([&] { return Told().size() == 5; }, 10000));

    // An opener that cannot start: the caller hears of the failure.
    std::atomic<int> heard{0};
    std::atomic<mirel::OpenFailure> why{mirel::OpenFailure::kNone};
    EXPECT_EQ(mirel::OpenOnDesktop(
                  L"/e", OpenKind::kFolder,
                  [&](const mirel::OpenEnd& end) {
                      why = end.failure;
                      heard = end.opened ? 1 : 2;
                  },
                  win::FromSystemPath(home_.Root() + "/missing")),
              OpenRequest::kAccepted);
    EXPECT_TRUE(Poll([&] { return heard == 2; }, 10000));
    EXPECT_EQ(why, mirel::OpenFailure::kNoOpener);
}

// A payment page in a loop, a new address five times a second for five
// minutes: each minute the first few open and the rest are dropped. The
// user's own openings are not counted against the page.
TEST_F(DesktopOpener, APageAloneOpensAFewTimesAMinuteForAsLongAsItAsks) {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    mirel::SetOpenerClock([&now] { return now; });
    constexpr int kMinutes = 5;
    size_t accepted = 0;
    size_t too_often = 0;
    for (int i = 0; i < kMinutes * 60 * 5; ++i) {
        const size_t told = Told().size();
        const OpenRequest request = Open("https://pay.example/loop?n=" + std::to_string(i),
                                         OpenKind::kWebAddress, mirel::OpenCause::kPageAlone);
        size_t launches = request == OpenRequest::kAccepted;
        accepted += launches;
        too_often += request == OpenRequest::kTooOften;
        if (i == 10) {
            // The page has had its openings of the minute; the user still
            // opens what they ask for.
            EXPECT_EQ(Open("https://pay.example/by-the-user"), OpenRequest::kAccepted);
            ++launches;
        }
        // At five a second each launch is over before the next request, so
        // the launches never pile up; here the test waits for it.
        ASSERT_TRUE(Poll([&] { return Told().size() == told + launches; }, 10000));
        now += std::chrono::milliseconds(200);
    }
    EXPECT_EQ(accepted, kMinutes * mirel::kPageOpensPerMinute);
    EXPECT_EQ(accepted + too_often, size_t{kMinutes * 60 * 5}) << "no other reason to drop";
    EXPECT_EQ(Lines().size(), 2 * (accepted + 1)) << "launches started";
}

// Files and folders go to the application the desktop registered for their
// type (GIO's choice, here a stand-in entry in the user's data folder made
// the default for PDF documents and folders), also
// where xdg-open cannot open them; xdg-open is tried only for a type without
// one. The caller is told why nothing opened: no program for the type, or
// nothing at the path.
TEST_F(DesktopOpener, FilesAndFoldersOpenWithTheDesktopsChoiceBeforeXdgOpen) {
    const std::string data = g_get_user_data_dir();
    const std::string config = g_get_user_config_dir();
    const std::string bin = home_.Root() + "/bin";
    for (const std::string& folder : {data + "/applications", config, bin}) {
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder)));
    }
    const std::string handler = home_.Root() + "/handler";
    mirel::test::WriteFile(handler, "#!/bin/sh\necho \"handler $1\" >> '" + log_ + "'\n");
    chmod(handler.c_str(), 0755);
    mirel::test::WriteFile(data + "/applications/mirel-opener-test.desktop",
                           "[Desktop Entry]\nType=Application\nName=Test\nExec='" + handler +
                               "' %f\nMimeType=application/pdf;inode/directory;\n");
    mirel::test::WriteFile(config + "/mimeapps.list",
                           "[Default Applications]\n"
                           "application/pdf=mirel-opener-test.desktop\n"
                           "inode/directory=mirel-opener-test.desktop\n");
    // An xdg-open that knows none of these.
    mirel::test::WriteFile(bin + "/xdg-open",
                           "#!/bin/sh\necho \"xdg-open $1\" >> '" + log_ + "'\nexit 3\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    const std::string paper = home_.Root() + "/试卷 1.pdf";
    const std::string folder = home_.Root() + "/下载";
    const std::string unknown = home_.Root() + "/data.unknown-type";
    const std::string gone = home_.Root() + "/moved away.pdf";
    mirel::test::WriteFile(paper, "%PDF-1.4\n");
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder)));
    mirel::test::WriteFile(unknown, std::string("\x00\x01\x02\xff", 4));
    auto open = [&](const std::string& target, OpenKind kind) {
        return mirel::OpenOnDesktop(
            win::FromSystemPath(target), kind, [this, target](const mirel::OpenEnd& end) {
                std::lock_guard<std::mutex> lock(lock_);
                told_.push_back(target + (end.opened ? " opened" : " failed: " + Why(end)));
            });
    };
    EXPECT_EQ(open(paper, OpenKind::kFile), OpenRequest::kAccepted);
    EXPECT_EQ(open(folder, OpenKind::kFolder), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Told().size() == 2; }, 10000));
    EXPECT_TRUE(Poll([&] { return Lines().size() == 2; }, 10000));
    // A type nothing knows, and a file gone: each says why.
    EXPECT_EQ(open(unknown, OpenKind::kFile), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Told().size() == 3; }, 10000));
    EXPECT_EQ(open(gone, OpenKind::kFile), OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return Told().size() == 4; }, 10000));
    setenv("PATH", path.c_str(), 1);

    std::vector<std::string> told = Told();
    std::sort(told.begin(), told.begin() + 2);
    EXPECT_EQ(told, (std::vector<std::string>{folder + " opened", paper + " opened",
                                              unknown + " failed: no application",
                                              gone + " failed: gone"}));
    std::vector<std::string> lines = Lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"handler " + folder, "handler " + paper,
                                               "xdg-open " + unknown, "xdg-open " + gone}));
    for (const std::string& file :
         {data + "/applications/mirel-opener-test.desktop", config + "/mimeapps.list"}) {
        unlink(file.c_str());
    }
}

// A folder with no file manager on the desktop: xdg-open, the last resort,
// takes its time trying what else it knows before it fails, longer than a
// launch that hands over to a program it started; the failure is still
// told.
TEST_F(DesktopOpener, AFolderNothingCanShowIsToldSoAlsoWhenXdgOpenFailsLate) {
    // No desktop data but the test's own: GIO knows no file manager.
    const std::string empty = home_.Root() + "/no-applications";
    const std::string bin = home_.Root() + "/bin";
    for (const std::string& folder : {empty, bin}) {
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder)));
    }
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    mirel::test::WriteFile(
        bin + "/xdg-open",
        "#!/bin/sh\nsleep " + std::to_string(mirel::kOpenHandOverMs / 1000 + 2) + "\nexit 3\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    const std::string folder = home_.Root() + "/下载";
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder)));

    mirel::OpenEnd told;
    std::atomic<bool> done{false};
    EXPECT_EQ(mirel::OpenOnDesktop(win::FromSystemPath(folder), OpenKind::kFolder,
                                   [&](const mirel::OpenEnd& end) {
                                       told = end;
                                       done = true;
                                   }),
              OpenRequest::kAccepted);
    ASSERT_TRUE(Poll([&] { return done.load(); }, mirel::kOpenLastResortMs + 5000));
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(told.opened);
    EXPECT_EQ(Why(told), "no file manager");
}

}  // namespace

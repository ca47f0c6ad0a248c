// MirelDesk itself loads the user's download store when it starts: a
// download killed mid-way is listed again, resumable from its partial file,
// and a finished record whose file is gone leaves the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "common/sysutil/app_folders.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "desk/transfer/download_store.h"
#include "desk/transfer/tests/transfer_fixture.h"
#include "platform/win/ui/window.h"

extern char** environ;

namespace {

using transfer_test::MakeBytes;
using transfer_test::PathExists;
using transfer_test::ReadFile;
using transfer_test::WriteFile;

std::string HelperPath(const char* name) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Files on port 80 for Grablet beside the service of the program's pages.
class DownloadProgramTest : public transfer_test::TransferTest {
protected:
    void SetUp() override {
        const std::string other = desk_test::AnotherMirelDeskRuns();
        ASSERT_TRUE(other.empty()) << other;
        TransferTest::SetUp();
    }

    mirel::test::TestService pages_;
};

TEST_F(DownloadProgramTest, TheStoreOfAKilledDownloadIsLoadedAtTheNextStart) {
    ASSERT_TRUE(pages_.Running());
    const std::string bytes = Serve("kill.pdf", 1500000);
    ASSERT_TRUE(service_->SetRule(
        R"({"path": "/kill.pdf", "file": "kill.pdf", "stall_after": 600000, "stall_seconds": 3600, "times": 2})"));
    // A download killed mid-way, as a killed MirelDesk leaves it.
    const std::string child = HelperPath("download_child");
    const std::string url = Url("/kill.pdf");
    char* argv[] = {const_cast<char*>(child.c_str()), const_cast<char*>(url.c_str()),
                    const_cast<char*>(folder_.c_str()), const_cast<char*>("kill.pdf"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, environ), 0);
    const bool partial =
        win::PumpUntil([&] { return ReadFile(folder_ + "kill.pdf.temp").size() >= 600000; }, 30000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(partial);
    // And a finished download whose file the user has since deleted.
    DownloadTaskInfo gone;
    gone.name = "gone.pdf";
    gone.dir = folder_;
    gone.extension = ".pdf";
    gone.progress = 100;
    ASSERT_TRUE(SaveDownloadRecord(gone, win::FromSystemPath(store_)));
    ASSERT_NE(ReadFile(store_).find("gone.pdf"), std::string::npos);

    desk_test::DeskProgram program(pages_.BaseUrl());
    win::HWND main = program.WaitForMainWindow();
    ASSERT_TRUE(main);
    // The start dropped the finished record without its file and kept the
    // killed one with its bytes.
    EXPECT_TRUE(win::PumpUntil(
        [&] { return ReadFile(store_).find("gone.pdf") == std::string::npos; }, 30000));
    EXPECT_NE(ReadFile(store_).find("kill.pdf"), std::string::npos);
    EXPECT_EQ(ReadFile(folder_ + "kill.pdf.temp"), bytes.substr(0, 600000));
    win::PostMessageW(main, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(program.WaitForExit(30000), 0);
}

// Files in the user's folders that once stopped every start: a download
// store nested 40,000 deep (a crash in the parse) and a settings file that
// is a pipe (a wait for a writer before any window). The program starts,
// keeps the broken store aside and tells the user once.
TEST_F(DownloadProgramTest, AHostileStoreAndSettingsFileNeitherCrashNorStallTheStart) {
    ASSERT_TRUE(pages_.Running());
    std::string deep = "<?xml version=\"1.0\" ?><下载文件信息>";
    for (int i = 0; i < 40000; ++i) {
        deep += "<文件信息>";
    }
    ASSERT_TRUE(win::CreateSystemDirectoryTree(store_.substr(0, store_.rfind('/'))));
    WriteFile(store_, deep);
    const std::string settings = home_.ConfigHome() + "/Mirel/config.ini";
    ASSERT_TRUE(win::CreateSystemDirectoryTree(settings.substr(0, settings.rfind('/'))));
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);

    desk_test::DeskProgram program(pages_.BaseUrl());
    win::HWND main = program.WaitForMainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(ReadFile(store_ + ".broken"), deep);
    const std::string centre = home_.DataHome() + "/Mirel/Temp/ShowMessageInfo.xml";
    EXPECT_TRUE(win::PumpUntil(
        [&] { return ReadFile(centre).find("下载列表文件已损坏") != std::string::npos; }, 30000))
        << ReadFile(centre);
    win::PostMessageW(main, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    EXPECT_EQ(program.WaitForExit(30000), 0);
    const std::string told = ReadFile(centre);
    EXPECT_EQ(told.find("下载列表文件已损坏"), told.rfind("下载列表文件已损坏"));
}

}  // namespace

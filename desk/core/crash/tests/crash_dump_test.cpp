#include "desk/core/crash/crash_dump.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/win/codepage.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

std::wstring Wide(const std::string& text) {
    return win::MultiByteToWide(win::CodePage::Utf8, text);
}

void NoCoreFile() {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// A real access fault: a write to a page that allows no access (a null
// pointer would be caught by the undefined-behaviour checker first).
[[gnu::noinline]] void CrashNow() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 42;
}

// The crash of a program laid out as installed: the version file in its
// config folder and the reporter beside it.
class CrashDump : public testing::Test {
protected:
    void SetUp() override {
        // The crashing child must see this test's home: it is forked.
        GTEST_FLAG_SET(death_test_style, "fast");
        program_ = home_.Root() + "/program";
        std::filesystem::create_directories(program_ + "/config");
        marker_ = home_.Root() + "/reporter-ran";
        WriteFile(program_ + "/Faultcast", "#!/bin/sh\necho started > '" + marker_ + "'\n");
        chmod((program_ + "/Faultcast").c_str(), 0755);
        win::OverrideModuleFolderForTest(Wide(program_));
        crash_folder_ = home_.DataHome() + "/Mirel/crashdump";
    }
    void TearDown() override { win::OverrideModuleFolderForTest(L""); }

    void CrashWithHandler() {
        EXPECT_EXIT(
            {
                NoCoreFile();
                if (!mirel::InstallCrashHandler()) {
                    _exit(3);
                }
                CrashNow();
            },
            testing::KilledBySignal(SIGSEGV), "");
    }
    std::vector<std::string> DumpNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(crash_folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    bool ReporterStarted() const {
        for (int i = 0; i < 100 && !PathExists(marker_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return PathExists(marker_);
    }

    TestHome home_;
    std::string program_;
    std::string marker_;
    std::string crash_folder_;
};

TEST_F(CrashDump, NamesTheDumpAfterProgramVersionAndTime) {
    WriteFile(program_ + "/config/clientversion.ini", "[version]\r\nversion=v2.3.4.5\r\n");
    long before = static_cast<long>(time(nullptr));
    CrashWithHandler();
    auto names = DumpNames();
    ASSERT_EQ(names.size(), 1u);
    const std::string prefix = "crash_testv2.3.4.5.";
    ASSERT_EQ(names[0].compare(0, prefix.size(), prefix), 0) << names[0];
    long stamp = std::stol(names[0].substr(prefix.size()));
    EXPECT_GE(stamp, before);
    EXPECT_EQ(names[0], prefix + std::to_string(stamp) + ".dmp");
    std::string dump = ReadFile(crash_folder_ + "/" + names[0]);
    EXPECT_NE(dump.find("executable: crash_test\nversion: v2.3.4.5\n"), std::string::npos);
    EXPECT_NE(dump.find("signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_TRUE(ReporterStarted());
}

// Without a version the name goes straight from the program to the time, and
// a version text cannot steer the dump out of the crash folder.
TEST_F(CrashDump, VersionTextsShapeOnlyTheName) {
    WriteFile(program_ + "/config/clientversion.ini", "");
    CrashWithHandler();
    WriteFile(program_ + "/config/clientversion.ini", "[version]\r\nversion=/../../evil\r\n");
    CrashWithHandler();
    auto names = DumpNames();
    ASSERT_EQ(names.size(), 2u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0].rfind("crash_test.", 0), 0u) << names[0];
    EXPECT_EQ(names[1].rfind("crash_test_.._.._evil.", 0), 0u) << names[1];
}

TEST(BuildDumpFileName, JoinsFolderProgramVersionAndTime) {
    mirel::CrashDumpContext context;
    context.dumpFolder = L"/data/Mirel/crashdump/";
    context.executableName = L"MirelDesk";
    context.clientVersion = L"v1.0.0.1";
    mirel::BuildDumpFileName(context, 1386000000);
    EXPECT_EQ(context.dumpPath, L"/data/Mirel/crashdump/MirelDeskv1.0.0.1.1386000000.dmp");
}

}  // namespace

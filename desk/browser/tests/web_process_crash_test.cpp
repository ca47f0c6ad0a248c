// A crash in a web process of MirelDesk leaves a dump as a crash of the
// program does: the render side installs the program's crash writer in
// every web process it is loaded into.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/browser/client_app.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::RunUntil;
using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

class WebProcessCrash : public cef_test::BrowserTest<cef_test::RecordingClient> {
protected:
    void SetUp() override {
        // The program laid out as installed: its version file and the
        // crash reporter beside it.
        program_ = home_.Root() + "/program";
        std::filesystem::create_directories(program_ + "/config");
        WriteFile(program_ + "/config/clientversion.ini", "[version]\r\nversion=v9.8.7\r\n");
        marker_ = home_.Root() + "/reporter-ran";
        WriteFile(program_ + "/Faultcast", "#!/bin/sh\necho started > '" + marker_ + "'\n");
        chmod((program_ + "/Faultcast").c_str(), 0755);
        win::OverrideModuleFolderForTest(win::FromSystemPath(program_));
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        Start(new ClientApp());
    }
    void TearDown() override {
        BrowserTest::TearDown();
        win::OverrideModuleFolderForTest(L"");
    }

    std::vector<std::string> Dumps() const {
        std::vector<std::string> names;
        const std::string folder = home_.DataHome() + "/Mirel/crashdump";
        if (!PathExists(folder)) {
            return names;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".dmp") {
                names.push_back(entry.path().string());
            }
        }
        return names;
    }

    std::string program_;
    std::string marker_;
};

TEST_F(WebProcessCrash, ACrashedWebProcessWritesTheProgramsDumpAndStartsTheReporter) {
    CefRefPtr<CefBrowser> browser =
        runtime_->Open(client_, service_.BaseUrl() + "/bridge/echo.html");
    ASSERT_TRUE(browser);
    // The engine's own fault handling goes on: a WebAssembly read out of
    // its memory (a fault the engine turns into a script error) is no crash.
    // The module: one page of memory and load(address), an i32 load.
    browser->GetMainFrame()->ExecuteJavaScript(
        "var code = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 6, 1, 96, 1, 127, 1, 127, 3, "
        "2, 1, 0, 5, 3, 1, 0, 1, 7, 8, 1, 4, 108, 111, 97, 100, 0, 0, 10, 9, 1, 7, 0, 32, 0, 40, "
        "2, 0, 11]);"
        "try { var load = new WebAssembly.Instance(new WebAssembly.Module(code)).exports.load;"
        " load(4096); load(1 << 30); report('wasm', ['read']); }"
        "catch (e) { report('wasm', [e.constructor.name + ' ' + e.message]); }",
        "", 0);
    ASSERT_TRUE(client_->WaitForMessage("wasm")) << "the web process ended";
    EXPECT_EQ(client_->MessagesNamed("wasm")[0].arguments->GetString(0).ToString().rfind(
                  "RuntimeError Out of bounds", 0),
              0u);
    EXPECT_EQ(client_->terminated, 0);
    EXPECT_TRUE(Dumps().empty());

    std::vector<int> pids = cef_test::WebProcessIds();
    ASSERT_FALSE(pids.empty());
    for (int pid : pids) {
        kill(pid, SIGSEGV);
    }
    ASSERT_TRUE(RunUntil([&] { return client_->terminated > 0 && !Dumps().empty(); }));
    std::vector<std::string> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const std::string name = std::filesystem::path(dumps[0]).filename().string();
    const std::string program_name =
        std::filesystem::path(win::ToSystemPath(win::GetModuleFileName())).filename().string();
    EXPECT_EQ(name.rfind(program_name + "v9.8.7.", 0), 0u) << name;
    // The dump is whole once the process has ended.
    std::string dump = ReadFile(dumps[0]);
    EXPECT_NE(dump.find("signal: 11 SIGSEGV"), std::string::npos) << dump;
    EXPECT_NE(dump.find("process: " + std::to_string(pids[0])), std::string::npos);
    EXPECT_NE(dump.find("executable: " + program_name + "\nversion: v9.8.7\n"), std::string::npos);
    EXPECT_NE(dump.find("\nend\n"), std::string::npos);
    EXPECT_TRUE(RunUntil([&] { return PathExists(marker_); }, 5000));
}

}  // namespace

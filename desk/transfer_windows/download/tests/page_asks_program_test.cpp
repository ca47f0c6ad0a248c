// A user's clicks and a page alone, in the real program on a display of its
// own: the user's clicks on a paper reach the program as the display
// delivers them (the X server's test extension), the page asks on its own
// from its script. Every click of the user's lands, even while the page
// floods; what the page asks alone is bounded and shows one box, beside the
// main window, whose tabs answer while it is up and after.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "desk/transfer/page_add_bound.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"
#include "tests/support/tray_host.h"
#include "tests/support/x_windows.h"

namespace {

using desk_test::DeskProgram;
using mirel::test::Poll;

constexpr int kTxTab = 1;
constexpr int kMsctTab = 2;
constexpr int kCtbjTab = 5;
constexpr int kXfdjqTab = 6;
// The famous-teacher section's page, which the window shows first.
constexpr char kMsctPage[] = "/html/msct/index.html*";

// The famous-teacher section's page as this test serves it: one paper
// button over the whole page. A click on it sends what a click on a paper
// sends, "Dialog1" and then one "downloadObject"; what the page asks on its
// own, twenty times a second, is the test's command (read from the
// service as the test changes it), as is a click that asks for the folder
// chooser instead.
constexpr char kAsksPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>试卷</title>
<style>html, body { margin: 0; height: 100%; }
#paper { position: fixed; left: 0; top: 0; width: 100%; height: 100%; font-size: 40px; }</style>
</head><body><button id="paper">试卷</button>
<script>
var command = {};
var asked = 0;
function prepared(folder, name) {
  asked += 1;
  app.sendMessage('Dialog1', [folder, name + asked, 'paper.mr']);
  app.sendMessage('downloadObject',
                  [location.origin + '/service/mxhj/mxhj/resource?n=' + asked, 'paper.mr']);
}
var kinds = {
  prepared: function () { prepared(command.flood_folder, command.flood_name); },
  source: function () {
    asked += 1;
    app.sendMessage('downloadObject', [location.origin + '/source/paper/a.pdf?n=' + asked, 'a.pdf']);
  },
  chooser: function () { app.sendMessage('Dialog.FileOpen', []); }
};
document.getElementById('paper').addEventListener('click', function () {
  if (command.click === 'chooser') kinds.chooser(); else prepared(command.folder, '试卷');
});
document.addEventListener('mousedown', function (e) {
  fetch('/test/pressed?' + e.clientX + ',' + e.clientY);
});
var flood = null, flooding = '';
function poll() {
  fetch('/test/command?' + Date.now()).then(function (r) { return r.json(); }).then(function (c) {
    command = c;
    if (c.flood !== flooding) {
      clearInterval(flood);
      flooding = c.flood;
      if (flooding) flood = setInterval(kinds[flooding], 50);
    }
  }).catch(function () {}).finally(function () { setTimeout(poll, 200); });
}
poll();
</script></body></html>)";

std::string Json(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// How many names in the folder begin with `head` and end with ".mr".
size_t PapersNamed(const std::string& folder, const std::string& head) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        count += name.rfind(head, 0) == 0 && name.size() > 3 &&
                 name.compare(name.size() - 3, 3, ".mr") == 0;
    }
    return count;
}

class PageAsksProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string other = desk_test::AnotherMirelDeskRuns();
        ASSERT_TRUE(other.empty()) << other;
        // Grablet speaks to port 80 only: the service's pages and files
        // come from there.
        mirel::test::TestService::Options options;
        options.host = mirel::test::UniqueLoopbackAddress();
        options.port = 80;
        service_ = std::make_unique<mirel::test::TestService>(options);
        ASSERT_TRUE(service_->Running());
        folder_ = home_.Root() + "/home/下载/";
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directories(home_.ConfigHome() + "/Mirel");
        mirel::test::WriteFile(
            home_.ConfigHome() + "/Mirel/config.ini",
            "[FirstRun]\nFirstTime=1\n[DownLoadSettings]\nDefaultFolder=" + folder_ + "\n");
        // Signed in from a saved session: no overlay over the pages.
        const std::string session = home_.DataHome() + "/Mirel/main/userinfo/Temp";
        std::filesystem::create_directories(session);
        mirel::test::WriteFile(session + "/FileInfoTemp.ini",
                               "[Cookie]\nMyCookie=\"AKsaved1001\"\n");

        Json::Value page;
        page["path"] = kMsctPage;
        page["body"] = kAsksPage;
        page["headers"]["Content-Type"] = "text/html; charset=utf-8";
        ASSERT_TRUE(service_->SetRule(Json(page)));
        for (const char* path : {"/service/mxhj/mxhj/resource*", "/source/paper/a.pdf*"}) {
            Json::Value file;
            file["path"] = path;
            file["body"] = std::string(20000, 'p');
            file["headers"]["Content-Disposition"] = "attachment; filename=\"paper.mr\"";
            ASSERT_TRUE(service_->SetRule(Json(file)));
        }
        SetCommand("", "", "");

        desk_test::StartOptions start;
        start.environment = {"HOME=" + home_.Root() + "/home"};
        program_ = std::make_unique<DeskProgram>(service_->BaseUrl(), start);
        main_ = program_->WaitForMainWindow();
        ASSERT_TRUE(main_);
        ASSERT_TRUE(Poll(
            [&] {
                win::HWND overlay = program_->WindowOfClass(L"DisableWnd");
                return !(overlay && win::IsWindowVisible(overlay));
            },
            30000))
            << "the saved session signed nobody in";
        ASSERT_TRUE(win::GetWindowRect(main_, &rect_));
        // The page shows, and polls the test's command.
        ASSERT_TRUE(Poll([&] { return service_->CountRequests("/test/command") > 2; }, 30000))
            << "the page did not come";
    }

    void TearDown() override {
        if (!program_ || !main_) {
            return;
        }
        win::PostMessageW(main_, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
        EXPECT_EQ(program_->WaitForExit(30000), 0);
    }

    // What the page asks on its own from now ("prepared", "source" or
    // nothing), into which folder and under which name; and the folder a
    // click on the paper names (the download folder when empty).
    void SetCommand(const std::string& flood, const std::string& flood_folder,
                    const std::string& flood_name, const std::string& click_folder = "",
                    const std::string& click = "") {
        Json::Value command;
        command["folder"] = click_folder.empty() ? folder_ : click_folder;
        command["click"] = click;
        command["flood"] = flood;
        command["flood_folder"] = flood_folder;
        command["flood_name"] = flood_name;
        Json::Value rule;
        rule["path"] = "/test/command*";
        rule["body"] = Json(command);
        rule["headers"]["Content-Type"] = "application/json";
        ASSERT_TRUE(service_->SetRule(Json(rule)));
        // The page has read it once it asks again.
        const size_t polls = service_->CountRequests("/test/command");
        Poll([&] { return service_->CountRequests("/test/command") > polls + 1; }, 10000);
    }

    // The user's clicks, as the display delivers them: on the page (away
    // from the middle, where a box may stand) and on a tab.
    void ClickPage() { mirel::test::ClickScreen(rect_.left + 120, rect_.bottom - 60, 1); }
    void ClickTab(int tab) {
        const win::POINT centre = desk_test::TabCentre(tab);
        mirel::test::ClickScreen(rect_.left + centre.x, rect_.top + centre.y, 1);
    }
    // The tab's click reached the program: its section's page was asked for.
    bool TabAnswers(int tab, const char* page) {
        const size_t before = service_->CountRequests(page);
        ClickTab(tab);
        return Poll([&] { return service_->CountRequests(page) > before; }, 15000);
    }

    // The boxes of the program on the screen now: its prompts ("提示"),
    // Save dialogs ("保存为") and folder choosers ("选择存储路径").
    std::set<unsigned long> Boxes() {
        std::set<unsigned long> boxes;
        for (const mirel::test::XTopLevel& top :
             mirel::test::XTopLevelsOf(program_->ProgramPid())) {
            if (top.viewable &&
                (top.title == "提示" || top.title == "保存为" || top.title == "选择存储路径")) {
                boxes.insert(top.xid);
            }
        }
        return boxes;
    }
    // Watches for `ms`: every box that showed meanwhile.
    std::set<unsigned long> BoxesDuring(int ms, std::set<unsigned long> seen = {}) {
        Poll(
            [&] {
                for (unsigned long box : Boxes()) {
                    seen.insert(box);
                }
                return false;
            },
            ms);
        return seen;
    }
    void CloseBoxes() {
        for (win::HWND prompt = program_->WindowOfClass(L"CGmPromptsWnd"); prompt;
             prompt = program_->WindowOfClass(L"CGmPromptsWnd")) {
            win::PostMessageW(prompt, win::WM_CLOSE, 1, 0);
            Poll([&] { return !win::IsWindow(prompt); }, 5000);
        }
        for (unsigned long box : Boxes()) {
            mirel::test::DestroyXWindow(box);
        }
        Poll([&] { return Boxes().empty(); }, 5000);
    }

    mirel::test::TestHome home_;
    std::unique_ptr<mirel::test::TestService> service_;
    std::string folder_;
    std::unique_ptr<DeskProgram> program_;
    win::HWND main_ = nullptr;
    win::RECT rect_{};
};

// A student clicks fifteen papers in under half a minute: every one lands
// and nothing is shown. The page then asks twenty times a second on its
// own: it adds its bound's papers and no more, and one box says why,
// without the focus and while the tabs still answer. A click of the user's
// during the flood lands too.
TEST_F(PageAsksProgramTest, TheUsersClicksAllLandAndAPagesFloodIsBoundedAndToldOnce) {
    for (int i = 0; i < 15; ++i) {
        ClickPage();
        desk_test::Sleep(1500);
    }
    EXPECT_TRUE(Poll([&] { return PapersNamed(folder_, "试卷") == 15; }, 60000))
        << PapersNamed(folder_, "试卷") << " of 15 clicks landed; "
        << service_->CountRequests("/test/pressed") << " presses reached the page";
    EXPECT_TRUE(Boxes().empty()) << "a click of the user's was refused";

    const unsigned long focus = mirel::test::XInputFocus();
    SetCommand("prepared", folder_, "页");
    const std::set<unsigned long> boxes = BoxesDuring(5000);
    EXPECT_EQ(boxes.size(), 1u) << "the page's flood is told once";
    EXPECT_EQ(mirel::test::XInputFocus(), focus) << "the page's box took the focus";
    EXPECT_TRUE(TabAnswers(kTxTab, "/html/xt/index.html")) << "while the box is up";
    ClickTab(kMsctTab);
    desk_test::Sleep(1000);
    ClickPage();
    EXPECT_TRUE(Poll([&] { return PapersNamed(folder_, "试卷") == 16; }, 30000))
        << "the user's click during the flood";
    EXPECT_EQ(BoxesDuring(3000, boxes).size(), 1u);
    SetCommand("", "", "");
    EXPECT_EQ(PapersNamed(folder_, "页"), PageAddBound::kAddsPerSpan);
    CloseBoxes();
    EXPECT_TRUE(TabAnswers(kXfdjqTab, "/html/xfdq/index.html")) << "after the box";
}

// The page asks on its own, twenty times a second, for a file of the Save
// dialog, then for papers into a folder outside the user's, under a name
// with a control character, into a folder that takes no file, into one
// too deep and for the folder chooser: one box in all (the dialog), beside
// the main window, whose tabs answer while it is up and after. The user's
// own click into the outside folder is told with its prompt every time, and
// the user's click for the chooser opens it.
TEST_F(PageAsksProgramTest, APagesOwnRequestsShowOneBoxAndTheTabsStillAnswer) {
    const std::string outside = home_.Tmp() + "/outside/";
    std::filesystem::create_directories(outside);
    // Even the superuser cannot make files in /proc/sys; the download
    // folder's own subfolder serves for another user.
    const std::string read_only = folder_ + "ro/";
    std::filesystem::create_directories(read_only);
    chmod(read_only.c_str(), 0555);
    const std::string deep = folder_ + std::string(200, 'd') + "/";
    std::filesystem::create_directories(deep);

    const unsigned long focus = mirel::test::XInputFocus();
    SetCommand("source", "", "");
    std::set<unsigned long> boxes = BoxesDuring(4000);
    ASSERT_EQ(boxes.size(), 1u) << "the page's Save dialog";
    // The dialog is large: dragged below the tab strip, as the user would.
    ASSERT_TRUE(mirel::test::MoveXWindow(*boxes.begin(), rect_.left, rect_.top + 120));
    EXPECT_EQ(mirel::test::XInputFocus(), focus) << "the page's dialog took the focus";
    EXPECT_TRUE(TabAnswers(kTxTab, "/html/xt/index.html")) << "while the dialog is up";
    ClickTab(kMsctTab);
    struct Flood {
        const char* what;
        std::string folder;
        std::string name;
    };
    const Flood floods[] = {
        {"outside", outside, "页"},
        {"control character", folder_, "页\x01"},
        {"not writable", read_only, "页"},
        {"too deep", deep, "页"},
        {"chooser", "", ""},
    };
    for (const Flood& flood : floods) {
        SetCommand(flood.folder.empty() ? "chooser" : "prepared", flood.folder, flood.name);
        boxes = BoxesDuring(3000, boxes);
        EXPECT_EQ(boxes.size(), 1u) << flood.what;
    }
    SetCommand("", "", "");
    EXPECT_TRUE(TabAnswers(kXfdjqTab, "/html/xfdq/index.html")) << "while the dialog is up";
    CloseBoxes();
    EXPECT_TRUE(TabAnswers(kCtbjTab, "/html/ctbj/index.html")) << "after the dialog";
    EXPECT_EQ(PapersNamed(folder_, "页"), 0u);

    // The user's clicks, into the folder outside: a prompt each time.
    ClickTab(kMsctTab);
    desk_test::Sleep(1000);
    SetCommand("", "", "", outside);
    for (int click = 1; click <= 2; ++click) {
        ClickPage();
        ASSERT_TRUE(
            Poll([&] { return program_->WindowOfClass(L"CGmPromptsWnd") != nullptr; }, 15000))
            << "the user's click " << click << " is told";
        CloseBoxes();
    }
    EXPECT_EQ(PapersNamed(outside, ""), 0u);

    SetCommand("", "", "", "", "chooser");
    ClickPage();
    EXPECT_TRUE(Poll([&] { return !Boxes().empty(); }, 15000)) << "the user's chooser";
    CloseBoxes();
}

}  // namespace

// The section pages' DOM messages and the folder chooser end to end: the
// main browser client on the engine with MirelDesk's render side, section
// pages of the test service with the frames "down" and "right", pages and
// frames of another origin, and the chooser answered through the dialog
// layer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desk/browser/dom_page_message.h"
#include "desk/browser/tests/web_client_fixture.h"
#include "desk/core/posted/mrdk_messages.h"
#include "platform/cef/tests/cef_harness.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using cef_test::DialogAnswerer;
using cef_test::RunUntil;
using web_client_test::CountPosted;
using web_client_test::g_posted;

constexpr int kXt = 0;
constexpr int kSnmr = 1;
constexpr int kCtbj = 2;
constexpr win::UINT kMarker = win::WM_USER + 999;

std::string Decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What a window of the main window's class, in this process as in any
// other program, receives.
std::vector<win::UINT> g_decoy_got;

win::LRESULT DecoyProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (msg >= win::WM_USER) {
        g_decoy_got.push_back(msg);
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

class SectionPageTest : public web_client_test::WebClientTest {
protected:
    void SetUp() override {
        WebClientTest::SetUp();
        client_->SetOwner(client_->MainWindow(), client_->Owner(), recorder_.FeatureRows());
        owner_.settings.SetDownloadFolder(L"/home/学生/下载 😀/");
        for (const char* name : {"a-ready", "a-state", "a-pressed", "a-folder"}) {
            client_->MessageDelegates().Add(name, "|s*", [this, name](const PageMessage& page) {
                std::vector<std::string> values;
                for (size_t i = 0; i < page.arguments->GetSize(); ++i) {
                    values.push_back(page.arguments->GetString(static_cast<int>(i)).ToString());
                }
                reports_.push_back({name, values});
                return true;
            });
        }
    }

    void TearDown() override {
        client_->SetOwner(client_->MainWindow(), client_->Owner(), nullptr);
        WebClientTest::TearDown();
    }

    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (const auto& report : reports_) {
            n += report.first == name;
        }
        return n;
    }
    std::vector<std::string> Last(const std::string& name) const {
        for (auto it = reports_.rbegin(); it != reports_.rend(); ++it) {
            if (it->first == name) {
                return it->second;
            }
        }
        return {};
    }

    // The section page (with its query) in the main browser, once it said so.
    CefRefPtr<CefBrowser> Show(const std::string& query) {
        const std::string url = Url("/html/test_a/section.html" + query);
        size_t before = Count("a-ready");
        if (!main_browser_) {
            main_browser_ = OpenMain("/html/test_a/section.html" + query);
        } else {
            main_browser_->GetMainFrame()->LoadURL(url);
        }
        EXPECT_TRUE(RunUntil([&] { return Count("a-ready") > before; })) << query;
        return main_browser_;
    }

    // The page's state [downPath, voxTime], asked after everything sent to
    // it before.
    std::vector<std::string> State() {
        size_t before = Count("a-state");
        main_browser_->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("a-report"));
        EXPECT_TRUE(RunUntil([&] { return Count("a-state") > before; }));
        return Last("a-state");
    }

    // Runs script in the main frame, then waits for what it posted to the
    // main window to arrive there.
    void RunAndSettle(const std::string& script) {
        size_t before = Count("a-pressed");
        main_browser_->GetMainFrame()->ExecuteJavaScript(
            script + "; app.sendMessage('a-pressed', []);", "", 0);
        ASSERT_TRUE(RunUntil([&] { return Count("a-pressed") > before; })) << script;
        Settle();
    }

    // Every message posted to the main window so far has arrived.
    void Settle() {
        size_t before = CountPosted(kMarker);
        win::PostMessageW(main_, kMarker, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return CountPosted(kMarker) > before; }));
    }

    // How often the client asked its main window to start recording: each
    // page call posted to the stand-in window so far, run with a target
    // that counts the starts and nothing else.
    int RecordStarts() {
        for (; calls_run_ < g_posted.size(); ++calls_run_) {
            const auto& posted = g_posted[calls_run_];
            if (posted.msg == WM_MRDK_RECORD_START) {
                EXPECT_EQ(posted.lparam, 0);
                EXPECT_TRUE(RunPostedPageCall(posted.wparam));
            }
        }
        return recorder_.starts;
    }

    // The voice recorder's row of the record button (desk/voice in the
    // program) as far as this layer sees it: a call posted to the client's
    // own main window, which counts a start when it runs.
    struct RecorderTarget : web_client_test::StandInRows {
        RecorderTarget() {
            rows.Add(kRecordStartMessage, "", [this](const PageMessage& page) {
                PostPageCall(page.client.MainWindow(), WM_MRDK_RECORD_START, [this] { ++starts; });
                return true;
            });
        }
        const PageMessageTable* FeatureRows() const override { return &rows; }
        PageMessageTable rows;
        int starts = 0;
    };

    std::vector<std::pair<std::string, std::vector<std::string>>> reports_;
    CefRefPtr<CefBrowser> main_browser_;
    RecorderTarget recorder_;
    size_t calls_run_ = 0;
};

TEST_F(SectionPageTest, TheFolderGoesIntoPagesThatHaveTheMessagesFrame) {
    const std::string folder = win::ToSystemPath(owner_.settings.GetDownloadFolder());
    struct Case {
        const char* query;
        int kind;
        std::string down_path;
    } cases[] = {
        {"", kXt, folder},
        {"", kSnmr, folder},
        {"", kCtbj, folder},
        {"?down=0", kXt, ""},
        {"?down=0", kSnmr, ""},
        {"?down=0", kCtbj, folder},
        {"?right=0", kCtbj, ""},
        {"?right=0", kXt, folder},
        {"", 3, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        Show(c.query);
        SendDomPageMessage(main_browser_, c.kind, &owner_);
        EXPECT_EQ(State()[0], c.down_path) << c.query << " kind " << c.kind;
    }

    // Without a main window there is no folder to send.
    Show("");
    SendDomPageMessage(main_browser_, kXt, nullptr);
    EXPECT_EQ(State()[0], "");
}

TEST_F(SectionPageTest, ThePressOfTheRecordButtonStartsTheRecordingOnceAndTheReleaseTimesIt) {
    // A window of the main window's class that is not this client's own.
    win::HWND decoy = web_client_test::MakeWindowOfClass(L"MRDKUIMainFrame", DecoyProc, 0);
    ASSERT_TRUE(decoy);
    g_decoy_got.clear();

    Show("");
    for (int i = 0; i < 3; ++i) {
        SendDomPageMessage(main_browser_, kCtbj, &owner_);
    }
    ASSERT_EQ(State(), (std::vector<std::string>{
                           win::ToSystemPath(owner_.settings.GetDownloadFolder()), ""}));

    // A release with no press before it: no time held.
    main_browser_->GetFrame(CefString("right"))
        ->ExecuteJavaScript("document.getElementById('voxTime').setAttribute('value', 'x');", "",
                            0);
    RunAndSettle("press('mouseup')");
    EXPECT_EQ(State()[1], "0");
    EXPECT_EQ(RecordStarts(), 0);

    // One press, one request to this client's main window, however often
    // the button was hooked.
    const auto start = std::chrono::steady_clock::now();
    RunAndSettle("press('mousedown')");
    ASSERT_EQ(RecordStarts(), 1);
    cef_test::RunFor(1100);
    RunAndSettle("press('mouseup')");
    const long long waited =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    const int held = std::stoi(State()[1]);
    EXPECT_GE(held, 1);
    EXPECT_LE(held, waited);

    // A short press counts no whole second; the release sends nothing.
    RunAndSettle("press('mousedown'); press('mouseup')");
    EXPECT_EQ(State()[1], "0");
    EXPECT_EQ(RecordStarts(), 2);
    EXPECT_EQ(CountPosted(WM_MRDK_RECORD_START), 2u) << "nothing else was asked";
    EXPECT_TRUE(g_decoy_got.empty()) << "only the client's own main window is asked";
    win::DestroyWindow(decoy);
}

TEST_F(SectionPageTest, PagesAndFramesOfAnotherOriginAreNeitherWrittenNorHooked) {
    mirel::test::TestService::Options elsewhere;
    elsewhere.host = mirel::test::UniqueLoopbackAddress();
    mirel::test::TestService foreign(elsewhere);
    ASSERT_TRUE(foreign.Running());
    const std::string foreign_right = foreign.BaseUrl() + "/html/test_a/right.html";

    // A service page whose "right" is another origin's: the folder is the
    // service page's, the other page's button starts nothing.
    Show("?right=" + foreign_right);
    ASSERT_TRUE(RunUntil([&] {
        CefRefPtr<CefFrame> right = main_browser_->GetFrame(CefString("right"));
        return right && right->GetURL().ToString() == foreign_right;
    }));
    SendDomPageMessage(main_browser_, kCtbj, &owner_);
    EXPECT_EQ(State(),
              (std::vector<std::string>{win::ToSystemPath(owner_.settings.GetDownloadFolder()),
                                        "(other origin)"}));
    main_browser_->GetFrame(CefString("right"))->ExecuteJavaScript("press('mousedown');", "", 0);
    State();
    Settle();
    EXPECT_EQ(CountPosted(WM_MRDK_RECORD_START), 0u);

    // A whole page of another origin: its folder field stays empty and its
    // own button starts nothing. It tells its own server what it holds.
    main_browser_->GetMainFrame()->LoadURL(foreign.BaseUrl() + "/html/test_a/section.html");
    ASSERT_TRUE(RunUntil([&] {
        CefRefPtr<CefFrame> down = main_browser_->GetFrame(CefString("down"));
        return main_browser_->GetFrame(CefString("right")) && down &&
               down->GetURL().ToString().rfind(foreign.BaseUrl(), 0) == 0;
    }));
    SendDomPageMessage(main_browser_, kCtbj, &owner_);
    main_browser_->GetFrame(CefString("right"))->ExecuteJavaScript("press('mousedown');", "", 0);
    main_browser_->GetFrame(CefString("down"))
        ->ExecuteJavaScript("parent.report('a-state', parent.state());", "", 0);
    const std::string marker = "/html/test_a/seen?a-state=";
    ASSERT_TRUE(RunUntil([&] { return foreign.Requests().find(marker) != std::string::npos; }));
    std::string requests = foreign.Requests();
    size_t at = requests.find(marker) + marker.size();
    EXPECT_EQ(Decoded(requests.substr(at, requests.find('"', at) - at)), "[\"\",\"\"]");
    Settle();
    EXPECT_EQ(CountPosted(WM_MRDK_RECORD_START), 0u);
}

TEST_F(SectionPageTest, TheChosenFolderBecomesTheDownloadFolderAndGoesBackToThePage) {
    // A name with characters no Chinese code page holds.
    const std::string chosen = home_.Root() + "/下载 😀 ę";
    std::filesystem::create_directories(chosen);
    Show("");
    auto ask = [&](const std::string& name, int answer, const std::wstring& file) {
        DialogAnswerer answerer(answer, file);
        main_browser_->GetMainFrame()->ExecuteJavaScript(
            "app.sendMessage('" + name + "', [1, 'ignored']);", "", 0);
        win::DialogRecord seen = answerer.Seen();
        State();
        return seen;
    };

    win::DialogRecord seen = ask("Dialog.FileOpen", win::IDOK, win::FromSystemPath(chosen));
    EXPECT_EQ(seen.kind, win::DialogKind::kFolder);
    EXPECT_EQ(seen.caption, L"选择存储路径");
    EXPECT_EQ(seen.owner, main_);
    EXPECT_EQ(owner_.download_folder, win::FromSystemPath(chosen + "/"));
    ASSERT_EQ(Count("a-folder"), 1u);
    EXPECT_EQ(Last("a-folder")[0], "[[\"" + chosen + "/\"]]");

    // The root keeps its one separator.
    ask("Dialog.FileOpen", win::IDOK, L"/");
    EXPECT_EQ(owner_.download_folder, L"/");
    EXPECT_EQ(Last("a-folder")[0], "[[\"/\"]]");

    // Cancelled: nothing changes, nothing comes back.
    ask("Dialog.FileOpen", win::IDCANCEL, L"");
    EXPECT_EQ(owner_.folders_set, 2);
    EXPECT_EQ(Count("a-folder"), 2u);

    // Only the exact name asks.
    for (const char* name : {"Dialog.FileOpen2", "dialog.fileopen", "Dialog.File"}) {
        main_browser_->GetMainFrame()->ExecuteJavaScript(
            std::string("app.sendMessage('") + name + "', []);", "", 0);
    }
    State();
    EXPECT_EQ(win::GetLastDialog().caption, L"选择存储路径");
    EXPECT_EQ(win::GetOpenDialog().kind, win::DialogKind::kNone);
    EXPECT_EQ(owner_.folders_set, 2);
}

}  // namespace

// The reader's window, browser client and page on the display, run inside
// the test's process as its start runs them: the pages the browser shows
// against the golden pages, the answers switch, the open dialog, damaged
// documents, scripts inside documents, the page menu, the style sheet,
// resizing and closing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_task.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"
#include "reader/document/page_envelope.h"
#include "reader/document/tests/document_files.h"
#include "reader/reader_app.h"
#include "reader/tests/reader_harness.h"
#include "reader/tests/view_input.h"
#include "tests/support/test_home.h"
#include "tools/mrdoc/document_writer.h"

namespace mirel::reader {
namespace {

using test::DialogAnswerer;
using test::ReaderRun;
using test::ReadFixture;
using test::ScopedEnv;
using test::Wide;
using test::WriteDocument;

// Reads the expected page for a fixture: the ".shown.html" file when answers are shown (flag 1),
// the ".hidden.html" one otherwise; Golden("questions", true) reads "questions.shown.html".
std::string Golden(const std::string& name, bool shown) {
    return ReadFixture(name + (shown ? ".shown.html" : ".hidden.html"));
}

// Each test gets its own test home. Documents are written under its Tmp folder, and the service
// root variable stays set for the fixture's life.
class ReaderWindow : public ::testing::Test {
protected:
    // Writes the fixture's JSON as a document at "<tmp>/<name>.mr" and returns the wide path.
    // Later tests read "<tmp>/questions.mr" back, so they rely on this naming.
    std::wstring Fixture(const std::string& name) {
        return WriteDocument(home_.Tmp() + "/" + name + ".mr", ReadFixture(name + ".json"));
    }
    // Opens `path` with the open button, answering the dialog; what the
    // dialog showed.
    win::DialogRecord OpenWithDialog(ReaderRun& reader, const std::wstring& path) {
        // The answerer is in place before the click, so the dialog the click raises is answered
        // with OK and the given path.
        DialogAnswerer answerer(win::IDOK, path);
        // "cs" is the control that raises the open dialog.
        reader.Click(L"cs");
        return answerer.Seen();
    }

    mirel::test::TestHome home_;
    // The golden pages' policy names this service.
    test::ScopedEnv serviceRoot_{"MIREL_SERVICE_ROOT", "http://127.0.0.1"};
};

TEST_F(ReaderWindow, ShowsEachDocumentAsItsGoldenPageAndSwitchesItsAnswers) {
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    // The first page has answers hidden, because the client's flag starts at 0.
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", false)));
    EXPECT_TRUE(test::RunUntil([&] { return reader.ShownTitle() == "parsedemo"; }));

    // Each click toggles the client's flag between 0 and 1, and the button's text follows it. The
    // second click brings back the hidden page.
    reader.Click(L"SwitchAnsShow");
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", true)));
    EXPECT_EQ(reader.client()->GetAnswersFlag(), 1);
    EXPECT_EQ(reader.Control(L"SwitchAnsShow")->GetText(), L"隐藏答案");
    reader.Click(L"SwitchAnsShow");
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", false)));
    EXPECT_EQ(reader.Control(L"SwitchAnsShow")->GetText(), L"显示答案");

    // The dialog starts empty (nothing chosen yet), then from the last choice.
    const std::wstring papers = Fixture("papers");
    // This is the first open, so no earlier choice exists for the dialog to start from.
    win::DialogRecord first = OpenWithDialog(reader, papers);
    EXPECT_EQ(first.kind, win::DialogKind::kOpenFile);
    EXPECT_EQ(first.caption, L"打开试题");
    EXPECT_EQ(first.text, L"");
    EXPECT_EQ(first.owner, reader.hwnd());
    EXPECT_TRUE(reader.WaitForPage(Golden("papers", false)));

    win::DialogRecord second = OpenWithDialog(reader, Fixture("wrong_types"));
    // The second dialog starts at the path chosen in the first, not at the path it is answered
    // with.
    EXPECT_EQ(second.text, papers);
    EXPECT_TRUE(reader.WaitForPage(Golden("wrong_types", false)));
    // The two clicks above left the flag at 0, so one click shows this document's answers.
    reader.Click(L"SwitchAnsShow");
    EXPECT_TRUE(reader.WaitForPage(Golden("wrong_types", true)));
}

// Runs a given function as a CEF task, so a test can put work on the IO thread, where the client
// builds pages.
class IoTask : public CefTask {
public:
    explicit IoTask(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Execute() override { fn_(); }

private:
    std::function<void()> fn_;
    IMPLEMENT_REFCOUNTING(IoTask);
};

TEST_F(ReaderWindow, APageBuiltForAnOlderRequestIsFollowedByTheNewerOne) {
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    ASSERT_TRUE(reader.WaitForPage(Golden("questions", false)));
    // A build for the answers hidden is held on the IO thread until its
    // request is queued there, then runs; its page waits on the UI thread.
    std::atomic<bool> release{false};
    std::atomic<bool> built{false};
    // This task busy-waits until release is set, holding the IO thread so that a page build queued
    // behind it cannot run.
    ASSERT_TRUE(CefPostTask(TID_IO, new IoTask([&] {
                                while (!release) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                }
                            })));
    // On the UI thread this loads the trigger address. OnBeforeBrowse approves it, and its
    // resource load then waits behind the held task.
    reader.client()->RequestPage();
    test::RunFor(500);
    // This task is queued after that build, so once built is set the build has run, with answers
    // flag 0.
    ASSERT_TRUE(CefPostTask(TID_IO, new IoTask([&] { built = true; })));
    release = true;
    // Busy-waiting here keeps this UI thread from running the NewerRequestCheck the build posted,
    // so the flag below changes before AfterPageShown compares it.
    while (!built) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Now the answers are switched, and the switch's own request is lost
    // (the built page's load can swallow a request not yet decided).
    reader.client()->SetAnswersFlag(1);
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", true)));
    // After more loop time the answers page is still the one shown, so no later build replaced it.
    test::RunFor(500);
    EXPECT_EQ(reader.ShownSource(), Golden("questions", true));
}

TEST_F(ReaderWindow, OpensCentredAtItsSizeWithoutDocumentAndCancelChangesNothing) {
    ReaderRun reader(L"");
    ASSERT_TRUE(reader.started());
    EXPECT_EQ(win::GetClassNameString(reader.hwnd()), L"MRReaderMainFrame");
    EXPECT_EQ(win::GetWindowTextString(reader.hwnd()), L"Ostrel阅读器");
    win::RECT rect;
    win::GetWindowRect(reader.hwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 303);
    win::RECT work;
    win::SystemParametersInfoW(win::SPI_GETWORKAREA, 0, &work, 0);
    // The window is centred on the work area, within one pixel to allow for halving odd sizes.
    EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 1);

    // With an empty path the client still builds a page, and that build counts as showable.
    const std::string empty = test::PageFor(L"");
    EXPECT_TRUE(reader.WaitForPage(empty));
    EXPECT_TRUE(reader.client()->GetLastResult());

    // A cancelled dialog must leave the shown page alone. The 300 ms of loop time give any wrongly
    // started build time to show up.
    DialogAnswerer cancel(win::IDCANCEL);
    reader.Click(L"cs");
    EXPECT_EQ(cancel.Seen().kind, win::DialogKind::kOpenFile);
    test::RunFor(300);
    EXPECT_EQ(reader.ShownSource(), empty);

    // The dialog still opens a document after a cancel.
    OpenWithDialog(reader, Fixture("questions"));
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", false)));
}

TEST_F(ReaderWindow, PathsLongerThanWindowsAllowsOpenFromTheDialogAndTheCommandLine) {
    std::string folder = home_.Tmp();
    // Three folders of 200 letters each ('a', then 'b', then 'c') make the path over 600
    // characters, past the 260 of MAX_PATH.
    for (int i = 0; i < 3; ++i) {
        folder += "/" + std::string(200, static_cast<char>('a' + i));
    }
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0755), 0);
    const std::wstring path =
        WriteDocument(folder + "/长路径(1).mr", ReadFixture("questions.json"));
    ASSERT_GT(path.size(), 600u);
    std::string expected;
    QuestionEntryList entries;
    // The expected page is built straight from the long path; the window must then match it.
    ASSERT_EQ(BuildDocumentPage(expected, path, 0, entries), DocumentStatus::kRendered);
    ASSERT_NE(expected.find("<h3>长路径</h3>"), std::string::npos);

    // The long path is opened first from the command line, then through the dialog after another
    // document, so both routes are covered.
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    EXPECT_TRUE(reader.WaitForPage(expected));
    OpenWithDialog(reader, Fixture("papers"));
    ASSERT_TRUE(reader.WaitForPage(Golden("papers", false)));
    EXPECT_EQ(OpenWithDialog(reader, path).kind, win::DialogKind::kOpenFile);
    EXPECT_TRUE(reader.WaitForPage(expected));
}

TEST(ReaderStart, ARelativeDocumentPathIsTakenFromTheWorkingFolder) {
    // getcwd returns null when the folder does not fit in 4096 bytes, which stops the test.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative argument is joined to the working folder, an absolute one is kept, and an empty
    // or null argument gives an empty path.
    EXPECT_EQ(DocumentPathFromArgument("卷子/期中.mr"), Wide(std::string(cwd) + "/卷子/期中.mr"));
    EXPECT_EQ(DocumentPathFromArgument("/下载/数学.mr"), L"/下载/数学.mr");
    EXPECT_EQ(DocumentPathFromArgument(""), L"");
    EXPECT_EQ(DocumentPathFromArgument(nullptr), L"");
}

// Names from a Windows medium (GBK) or with stray bytes have no wide form
// that leads back to them: the document is read by the bytes it was given,
// and one that cannot be opened names nothing.
TEST_F(ReaderWindow, ADocumentWhoseNameIsNoUtf8IsOpenedByItsBytes) {
    const std::string plain = ReadFixture("questions.json");
    const std::string gbk = home_.Tmp() + "/\xCA\xD4\xCC\xE2.mr";  // 试题
    // Neither name is valid UTF-8; the second holds a lone 0xFF byte.
    for (const std::string& name : {gbk, home_.Tmp() + "/paper\xFF.mr"}) {
        SCOPED_TRACE(name);
        WriteDocument(name, plain);
        // First check that the bytes name itself exists on disk, before the reader's path for it
        // is tried.
        ASSERT_EQ(access(name.c_str(), R_OK), 0);
        const std::wstring path = DocumentPathFromArgument(name.c_str());
        std::string page;
        QuestionEntryList entries;
        // The page builds from the wide path, so that path leads back to the same bytes on disk.
        EXPECT_EQ(BuildDocumentPage(page, path, 0, entries), DocumentStatus::kRendered);
    }
    // This name was never written, so its path must not read.
    const std::wstring missing = DocumentPathFromArgument((home_.Tmp() + "/\xC8\xB1.mr").c_str());
    std::string bytes;
    EXPECT_FALSE(win::ReadWholeFile(missing, &bytes));

    // One that is opened but cannot be read is named as given, each stray
    // byte shown as the desktop shows it.
    const std::string folder = home_.Tmp() + "/papers\xFF.mr";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        // The answerer is set up before the reader, because the box comes up while the reader
        // starts.
        DialogAnswerer box(win::IDOK);
        ReaderRun reader(DocumentPathFromArgument(folder.c_str()));
        ASSERT_TRUE(reader.started());
        EXPECT_EQ(box.Seen().text, L"Ostrel阅读器无法打开" + Wide(home_.Tmp()) +
                                       L"/papers\uFFFD.mr,因为文件不存在或者无法读取。");
    }

    // The GBK-named document is then shown by the window itself and matched against a page built
    // from the same path.
    const std::wstring path = DocumentPathFromArgument(gbk.c_str());
    std::string expected;
    QuestionEntryList entries;
    ASSERT_EQ(BuildDocumentPage(expected, path, 0, entries), DocumentStatus::kRendered);
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    EXPECT_TRUE(reader.WaitForPage(expected));
    EXPECT_TRUE(reader.client()->GetLastResult());
}

TEST_F(ReaderWindow, TheWindowStaysWhileItsOpenDialogIsUp) {
    ReaderRun reader(L"");
    ASSERT_TRUE(reader.started());
    win::HWND window = reader.hwnd();
    // The closer thread waits up to 4000 × 10 ms for the dialog, posts WM_CLOSE while the dialog
    // is up, then cancels the dialog 300 ms later.
    std::thread closer([window] {
        for (int i = 0; i < 4000 && win::GetOpenDialog().kind == win::DialogKind::kNone; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        win::PostMessageW(window, win::WM_CLOSE, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        win::EndOpenDialog(win::IDCANCEL);
    });
    // The click raises the dialog on this thread; the closer ends it.
    reader.Click(L"cs");
    closer.join();
    test::RunFor(200);
    // Both the window and its browser outlive the close that was posted during the dialog.
    EXPECT_TRUE(win::IsWindow(window));
    EXPECT_NE(reader.browser(), nullptr);
}

TEST_F(ReaderWindow, ADocumentThatCannotBeShownGetsTheErrorBoxAndTheLastPageStays) {
    const std::wstring good = Fixture("questions");
    const std::string plain = ReadFixture("questions.json");
    // The fixture's encoded bytes, read back from the file Fixture("questions") wrote.
    const std::string encoded = mirel::test::ReadFile(home_.Tmp() + "/questions.mr");
    DocumentKey otherKey;
    ASSERT_TRUE(ParseDocumentKey("000102030405060708090a0b0c0d0e0f", otherKey));
    // Each case is a file that must fail to build: empty, cut in half, encoded with another key,
    // plain JSON, or plain text.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.mr", ""},
        {"truncated.mr", encoded.substr(0, encoded.size() / 2)},
        {"other key.mr", mrdoc::EncodeDocument(plain, otherKey)},
        {"plain.mr", plain},
        {"not a paper.txt", "just some text\n"},
    };
    ReaderRun reader(good);
    ASSERT_TRUE(reader.started());
    ASSERT_TRUE(reader.WaitForPage(Golden("questions", false)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home_.Tmp() + "/" + c.name;
        mirel::test::WriteFile(path, c.bytes);
        OpenWithDialog(reader, Wide(path));
        // The box is posted to the UI thread by the IO-thread build (ShowOpenError), so it comes
        // after the dialog and is answered here.
        DialogAnswerer box(win::IDOK);
        const win::DialogRecord& seen = box.Seen();
        EXPECT_EQ(seen.kind, win::DialogKind::kMessageBox);
        EXPECT_EQ(seen.caption, L"Ostrel阅读器");
        EXPECT_EQ(seen.text,
                  L"Ostrel阅读器无法打开" + Wide(path) + L",因为不支持此文件类型或者文件已损坏。");
        // The box has no owner, since it is raised with a null window.
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_EQ(seen.flags, win::MB_OK);
        // The failed build clears the last result.
        EXPECT_FALSE(reader.client()->GetLastResult());
        // The kept last good page is loaded again in place of the failed one.
        EXPECT_TRUE(reader.WaitForPage(Golden("questions", false)));
    }
    // A document opened afterwards shows as usual.
    OpenWithDialog(reader, Fixture("papers"));
    EXPECT_TRUE(reader.WaitForPage(Golden("papers", false)));
}

// A file that was named but cannot be read is told, not shown as an empty
// paper under its name.
TEST_F(ReaderWindow, AMissingOrUnreadableFileGetsTheErrorBox) {
    // The "gone" folder is never made, so the file cannot exist.
    const std::wstring missing = Wide(home_.Tmp() + "/gone/试卷(2).mr");
    {
        DialogAnswerer box(win::IDOK);
        ReaderRun reader(missing);
        ASSERT_TRUE(reader.started());
        const win::DialogRecord& seen = box.Seen();
        EXPECT_EQ(seen.kind, win::DialogKind::kMessageBox);
        EXPECT_EQ(seen.caption, L"Ostrel阅读器");
        EXPECT_EQ(seen.text, L"Ostrel阅读器无法打开" + missing + L",因为文件不存在或者无法读取。");
        EXPECT_FALSE(reader.client()->GetLastResult());
        // Nothing could be shown before, so the kept last page is still empty.
        EXPECT_EQ(reader.client()->GetLastPage(), "");
    }
    if (geteuid() == 0) {
        return;  // root reads a file without read rights
    }
    // Opened over a shown paper, which stays.
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    ASSERT_TRUE(reader.WaitForPage(Golden("questions", false)));
    const std::string locked = home_.Tmp() + "/locked.mr";
    mirel::test::WriteFile(locked, mirel::test::ReadFile(home_.Tmp() + "/questions.mr"));
    // Mode 0 removes every right, so the file exists but cannot be read.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    OpenWithDialog(reader, Wide(locked));
    DialogAnswerer box(win::IDOK);
    EXPECT_EQ(box.Seen().text,
              L"Ostrel阅读器无法打开" + Wide(locked) + L",因为文件不存在或者无法读取。");
    // The paper shown before stays.
    EXPECT_TRUE(reader.WaitForPage(Golden("questions", false)));
}

TEST_F(ReaderWindow, ADamagedDocumentOnTheCommandLineLeavesAnEmptyPage) {
    const std::string path = home_.Tmp() + "/damaged.mr";
    // These bytes are not a valid encoded document.
    mirel::test::WriteFile(path, "not base64 of a document");
    DialogAnswerer box(win::IDOK);
    ReaderRun reader(Wide(path));
    ASSERT_TRUE(reader.started());
    EXPECT_EQ(box.Seen().kind, win::DialogKind::kMessageBox);
    EXPECT_FALSE(reader.client()->GetLastResult());
    // No page was ever good, so an empty last page is what gets loaded.
    EXPECT_EQ(reader.client()->GetLastPage(), "");
    // The page is ready once the main frame sits at kPageUrl and has stopped loading, because even
    // the empty page is loaded there.
    EXPECT_TRUE(test::RunUntil([&] {
        CefRefPtr<CefBrowser> browser = reader.browser();
        return browser && browser->GetMainFrame()->GetURL().ToString() == kPageUrl &&
               !browser->IsLoading();
    }));
    // The engine hands an empty document back as one NUL.
    EXPECT_EQ(reader.ShownSource().find_first_not_of('\0'), std::string::npos);
}

// With a document_key setting that is not a key, no document can be read; the
// program says so on standard error and in its log (reader_program_test)
// instead of calling the document damaged.
TEST_F(ReaderWindow, AnInvalidKeySettingBringsNoDamagedFileBox) {
    const std::wstring path = Fixture("questions");
    ScopedEnv badKey("MIREL_DOCUMENT_KEY", "not a key");
    std::atomic<bool> stop{false};
    std::atomic<bool> boxSeen{false};
    // The watcher ends any dialog that comes up and records that one did, until stop is set.
    std::thread watcher([&] {
        while (!stop) {
            if (win::GetOpenDialog().kind != win::DialogKind::kNone) {
                boxSeen = true;
                win::EndOpenDialog(win::IDOK);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        ReaderRun reader(path);
        EXPECT_TRUE(reader.started());
        EXPECT_TRUE(test::RunUntil([&] {
            CefRefPtr<CefBrowser> browser = reader.browser();
            return browser && browser->GetMainFrame()->GetURL().ToString() == kPageUrl &&
                   !browser->IsLoading();
        }));
        // 1.5 s more of the loop give a box posted late time to appear.
        test::RunFor(1500);
        // A bad key still makes the build unshowable.
        EXPECT_FALSE(reader.client()->GetLastResult());
    }
    stop = true;
    watcher.join();
    // A kBadKey status goes to ReportBadKey, never to ShowOpenError, so no box is raised.
    EXPECT_FALSE(boxSeen.load());
}

TEST_F(ReaderWindow, ScriptsInsideADocumentNeverRun) {
    const std::wstring path = test::WriteReaderFixture(home_.Tmp(), "scripts");
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    const std::string hidden = test::PageFor(path);
    // The fixture's HTML carries a script that would change the title.
    ASSERT_NE(hidden.find("<script>document.title = 'script ran'</script>"), std::string::npos);
    ASSERT_TRUE(reader.WaitForPage(hidden));
    // One second gives the script time to run if scripts were on. The title stays the page's own.
    test::RunFor(1000);
    EXPECT_EQ(reader.ShownTitle(), "parsedemo");

    reader.Click(L"SwitchAnsShow");
    // The same check is repeated with answers shown (flag 1), a separately built page.
    const std::string shown = test::PageFor(path, 1);
    ASSERT_TRUE(reader.WaitForPage(shown));
    test::RunFor(1000);
    EXPECT_EQ(reader.ShownTitle(), "parsedemo");
}

// Right-clicks the view at a point; true when a menu came up.
bool MenuAfterRightClick(GtkWidget* view, double x, double y) {
    // Counts the visible popup toplevels whose child is a GtkMenu.
    auto menus = [] {
        int shown = 0;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            GtkWidget* window = GTK_WIDGET(it->data);
            if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP &&
                gtk_widget_get_visible(window) && GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(window)))) {
                ++shown;
            }
        }
        g_list_free(all);
        return shown;
    };
    // Button 3 is the right button.
    test::SendButton(view, GDK_BUTTON_PRESS, 3, x, y);
    // Polls for up to 1500 ms for a menu to appear.
    bool shown = test::RunUntil([&] { return menus() > 0; }, 1500);
    // Every menu toplevel is popped down, so the next call starts with none showing.
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data)); child && GTK_IS_MENU(child)) {
            gtk_menu_popdown(GTK_MENU(child));
        }
    }
    g_list_free(all);
    return shown;
}

TEST_F(ReaderWindow, RightClickingThePageShowsNoMenuButALinkKeepsItsOwn) {
    const std::wstring path = test::WriteReaderFixture(home_.Tmp(), "link");
    ReaderRun reader(path);
    ASSERT_TRUE(reader.started());
    // A 600 by 500 window, with a view at least 300 pixels high so that both points fall inside
    // it.
    GtkWidget* view = test::ShowPageSized(reader, test::PageFor(path), 600, 500, 300);
    ASSERT_NE(view, nullptr);
    // (3,3) is page background, whose menu OnBeforeContextMenu empties; (100,200) is expected over
    // the fixture's link.
    EXPECT_FALSE(MenuAfterRightClick(view, 3, 3));
    EXPECT_TRUE(MenuAfterRightClick(view, 100, 200));
}

TEST_F(ReaderWindow, ThePageIsLaidOutWithTheProgramFoldersStyleSheet) {
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    reader.Click(L"SwitchAnsShow");
    ASSERT_TRUE(reader.WaitForPage(Golden("questions", true)));
    // Answers are set off in the skin's blue, which the page's markup itself
    // never asks for.
    EXPECT_TRUE(test::RunUntil([&] { return reader.CountPagePixels(0x2D7DD2) > 50; }, 10000));
}

TEST_F(ReaderWindow, TheBrowserCoversItsAreaWhenTheWindowIsResized) {
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    // The browser's window rectangle, moved into the main window's client coordinates, must equal
    // the non-empty layout_browser area.
    auto covers = [&] {
        win::RECT area = reader.Control(L"layout_browser")->GetPos();
        win::RECT view;
        win::GetWindowRect(reader.browser()->GetHost()->GetWindowHandle(), &view);
        win::POINT origin{0, 0};
        win::ClientToScreen(reader.hwnd(), &origin);
        win::OffsetRect(&view, -origin.x, -origin.y);
        return !win::IsRectEmpty(&area) && win::EqualRect(&area, &view);
    };
    auto areaWidth = [&] {
        win::RECT area = reader.Control(L"layout_browser")->GetPos();
        return area.right - area.left;
    };
    EXPECT_TRUE(test::RunUntil(covers, 15000));
    // A 760-pixel-wide window gives an area over 700 wide.
    win::MoveWindow(reader.hwnd(), 20, 20, 760, 560, TRUE);
    EXPECT_TRUE(test::RunUntil([&] { return areaWidth() > 700 && covers(); }, 15000));
    win::SendMessageW(reader.hwnd(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    EXPECT_TRUE(test::RunUntil([&] { return areaWidth() > 1000 && covers(); }, 15000));
}

TEST_F(ReaderWindow, ClosingTheWindowClosesTheBrowserAndEndsTheLoop) {
    ReaderRun reader(Fixture("questions"));
    ASSERT_TRUE(reader.started());
    ASSERT_TRUE(reader.WaitForPage(Golden("questions", false)));
    win::PostMessageW(reader.hwnd(), win::WM_CLOSE, 0, 0);
    // If the loop has not ended after 15 s, the guard fails the test and quits the loop itself, so
    // the test does not hang.
    guint guard = g_timeout_add(
        15000,
        [](gpointer) -> gboolean {
            ADD_FAILURE() << "the loop did not end";
            CefQuitMessageLoop();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    // The loop ends through CefQuitMessageLoop in OnBeforeClose once the browser closes.
    CefRunMessageLoop();
    g_source_remove(guard);
    EXPECT_FALSE(win::IsWindow(reader.hwnd()));
    // OnBeforeClose cleared the kept browser.
    EXPECT_EQ(reader.client()->GetBrowser(), nullptr);
}

TEST_F(ReaderWindow, PrintAndPageLoadsBeforeTheBrowserExistsDoNothing) {
    // This test starts CEF and the window itself instead of through ReaderRun, so it can act
    // before the browser exists.
    test::UseProductSkins();
    ASSERT_TRUE(CefInitialize(CefMainArgs(), MakeReaderSettings(), nullptr));
    MainFrame* frame = CreateMainWindow(Fixture("questions"));
    CefRefPtr<WebClientHandler> client = frame->GetClient();
    // The browser is made asynchronously: there is none yet.
    ASSERT_EQ(client->GetBrowser(), nullptr);
    DuiLib::TNotifyUI click;
    click.sType = DUI_MSGTYPE_CLICK;
    click.pSender = frame->GetPaintManager()->FindControl(L"prt");
    ASSERT_NE(click.pSender, nullptr);
    // Clicking "prt" while there is no browser must do nothing.
    frame->OnClick(click);
    // The created message arrives with lParam 0, before any browser exists.
    win::SendMessageW(frame->GetHWND(), WM_MRDK_MAIN_BROWSER_CREATED, 0, 0);
    // Then the browser comes and shows the document.
    ASSERT_TRUE(test::RunUntil([&] { return client->GetBrowser() != nullptr; }));
    win::PostMessageW(frame->GetHWND(), win::WM_CLOSE, 0, 0);
    // The loop runs until the close posted above ends it, and CEF is shut down after.
    CefRunMessageLoop();
    CefShutdown();
}

}  // namespace
}  // namespace mirel::reader

// The wizard and its question box as real windows on the display, read
// from the product's skin folder, with the removal under them run on a
// product folder laid out like an install.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/x_windows.h"
#include "uninstall/message_box_frame.h"
#include "uninstall/process_routines.h"
#include "uninstall/tests/uninstall_fixture.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_steps.h"
#include "uninstall/wizard_frame.h"

namespace mirel::uninstall {
namespace {

using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;
using test::Exists;
using test::FakeInstall;
using test::W;

using test::ClickAt;

// The question box of this process once it shows; null after 30 seconds.
win::HWND WaitForShownBox() {
    // Polls every 10 ms for 3000 rounds, so the wait lasts about 30 seconds; a box that exists but
    // is not yet visible keeps the wait going.
    for (int i = 0; i < 3000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        win::HWND box = win::FindLocalWindow(L"InstallMessageBoxWnd", nullptr);
        if (box && win::IsWindowVisible(box)) {
            return box;
        }
    }
    return nullptr;
}

// A box can show a moment before its skin has laid out the buttons, and a
// click then meets nothing (on a busy machine that moment is long): the
// answer is given again, now and then, until the box has gone.
void AnswerUntilGone(win::HWND box, const std::function<void()>& answer) {
    // Sends at most 120 answers 250 ms apart, about 30 seconds in all; the loop stops once the
    // handle is no longer a window or the box is hidden, so an answer that lands is not repeated.
    for (int i = 0; i < 120 && win::IsWindow(box) && win::IsWindowVisible(box); ++i) {
        answer();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// Each test gets a fresh home folder and install. SetUp points the skin path, PATH, HOME and
// service root at them before any wizard is made, so the wizard reads those settings from the
// test's environment.
class UninstallWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Both an unset and an empty DISPLAY skip the test, since the windows need a display to
        // show on.
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no display";
        }
        ASSERT_TRUE(win::InitUi(win::UiMode::Gtk));
        const std::string skin =
            std::string(std::getenv("MIREL_PRODUCT_DIR")) + "/skin/MirelUninstallSkin/";
        DuiLib::CPaintManagerUI::SetResourcePath(W(skin).c_str());
        // The finish page's web site goes to a stand-in for the desktop's
        // opener, which notes its arguments.
        const std::string bin = test::InstallFakeOpener(home_.Root(), opened_);
        // The opener's folder comes first on PATH, so it is found ahead of any system one and the
        // finish page's web address is noted in opened_.
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("HOME", home_.Root().c_str(), 1);
        // A fixed service root, so the address the opener receives in the first test is known in
        // advance.
        setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:9", 1);
    }

    // The wizard of a fresh run over the install, made but not shown.
    void CreateWizard() {
        // Each call writes the record again, so a second wizard can be created in the same test
        // after a run.
        install_.WriteStandardRecord();
        UninstallPlan plan;
        std::wstring shown;
        ASSERT_EQ(PrepareUninstall(install_.location, &plan, &shown), RecordCheck::kAccepted);
        // The run is shared between the wizard and the test, which reads and sets its flags
        // directly.
        run_ = std::make_shared<UninstallRun>(plan);
        wizard_ = std::make_unique<MainFrame>(run_);
        ASSERT_TRUE(wizard_->Create(nullptr, L"卸载MirelDesk", 0x10C70000u,
                                    win::WS_EX_WINDOWEDGE | win::WS_EX_TOPMOST));
        // The handle is kept apart from wizard_, so TearDown and the tests can check it after the
        // window is destroyed.
        hwnd_ = wizard_->GetHWND();
    }

    void OpenWizard() {
        CreateWizard();
        // An ASSERT inside CreateWizard returns only from that helper, so its failure is checked
        // here before the wizard is used.
        ASSERT_FALSE(HasFatalFailure());
        wizard_->CenterWindow();
        wizard_->ShowWindow(true);
        // Waits up to 5 seconds for the tab layout to get a non-empty position, since Click reads
        // control rectangles and would hit nothing before layout.
        ASSERT_TRUE(win::PumpUntil(
            [&] { return !win::IsRectEmpty(&Control(L"WizardTab")->GetPos()); }, 5000));
    }

    // Only a window that is still alive is destroyed; tests that close the wizard leave a handle
    // that is no longer a window.
    void TearDown() override {
        if (hwnd_ && win::IsWindow(hwnd_)) {
            win::DestroyWindow(hwnd_);
        }
    }

    DuiLib::CControlUI* Control(const wchar_t* name) {
        return wizard_->GetPaintManager()->FindControl(name);
    }
    // The tab's index is the page: 0 is the first page, 1 the progress page and 2 the finish page,
    // as the tests use them.
    int Page() { return static_cast<DuiLib::CTabLayoutUI*>(Control(L"WizardTab"))->GetCurSel(); }
    void Click(const wchar_t* name) {
        // Clicks the centre of the control's rectangle: a control at left 100, right 200, top 40
        // and bottom 60 is clicked at (150, 50), in window coordinates.
        const win::RECT& r = Control(name)->GetPos();
        ClickAt(hwnd_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Key(win::UINT message, win::WPARAM key) { win::SendMessageW(hwnd_, message, key, 0); }

    // home_ is declared first because install_ and opened_ are built from its root, and members
    // are initialised in declaration order.
    TestHome home_;
    FakeInstall install_{home_.Root()};
    const std::string opened_ = home_.Root() + "/opened.txt";
    std::shared_ptr<UninstallRun> run_;
    std::unique_ptr<MainFrame> wizard_;
    win::HWND hwnd_ = nullptr;
};

TEST_F(UninstallWindows, EnterUninstallsAndTheWizardCanBeLeftOnlyThroughItsFinishPage) {
    OpenWizard();
    // No system close, Alt+F4 or caption double click ends the wizard.
    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    win::SendMessageW(hwnd_, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    Key(win::WM_SYSKEYDOWN, win::VK_F4);
    win::SendMessageW(hwnd_, win::WM_NCLBUTTONDBLCLK, 0, 0);
    // Lets any queued close be handled before the window is checked.
    win::PumpMessages(50);
    ASSERT_TRUE(win::IsWindow(hwnd_));
    EXPECT_EQ(Page(), 0);

    // Enter on the first page starts the removal and moves the tab to page 1.
    Key(win::WM_KEYDOWN, win::VK_RETURN);
    EXPECT_EQ(Page(), 1);
    EXPECT_FALSE(Control(L"Wizard_CloseBtn")->IsVisible());
    EXPECT_EQ(std::wstring(Control(L"VerticalLayoutUIUNInstall")->GetBkImage()), L"卸载背景2.png");
    Key(win::WM_KEYDOWN, win::VK_RETURN);
    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    EXPECT_EQ(Page(), 1) << "Enter on the progress page does nothing";
    EXPECT_TRUE(win::IsWindow(hwnd_));

    // The worker removes files in the background; the finish page gets up to 20 seconds to come
    // up.
    ASSERT_TRUE(win::PumpUntil([&] { return Page() == 2; }, 20000));
    EXPECT_EQ(static_cast<DuiLib::CProgressUI*>(Control(L"Wizard_UninstallProgress"))->GetValue(),
              kProgressFull);
    EXPECT_FALSE(Exists(install_.location)) << "the finish page shows once all is removed";
    for (const std::string& file : install_.shareFiles) {
        EXPECT_FALSE(Exists(file)) << file;
    }

    // Enter on the finish page closes the wizard and hands the service's web address to the
    // opener.
    Key(win::WM_KEYDOWN, win::VK_RETURN);
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    ASSERT_TRUE(win::PumpUntil([&] { return Exists(opened_); }, 5000));
    // The file holds the argument count and then each argument, so "1" shows that the address came
    // as a single argument.
    EXPECT_EQ(ReadFile(opened_), "1\nhttp://127.0.0.1:9/\n")
        << "the web site reaches the opener as one argument";
}

// A wizard whose skin gave it no pages has nothing to do: any close request
// ends it.
TEST_F(UninstallWindows, AWizardWithoutItsPagesCanAlwaysBeClosed) {
    // A skin folder that exists but is empty gives the wizard no page layout.
    const std::string empty = home_.Root() + "/empty-skin/";
    test::MakeFolder(empty);
    DuiLib::CPaintManagerUI::SetResourcePath(W(empty).c_str());
    CreateWizard();
    EXPECT_FALSE(wizard_->HasPages());
    win::SendMessageW(hwnd_, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    // With the empty skin the question box has no buttons, so AskQuestion returns kNoWindow and
    // shows nothing.
    EXPECT_EQ(AskQuestion(nullptr, kRunningProgramsQuestion), Answer::kNoWindow)
        << "a question without buttons is never shown";
}

// The worker's flags are set by hand and the timer handler is called directly, so the bar's limits
// can be checked without a real removal.
TEST_F(UninstallWindows, TheProgressBarWaitsForEachStageOfTheWorker) {
    OpenWizard();
    auto* bar = static_cast<DuiLib::CProgressUI*>(Control(L"Wizard_UninstallProgress"));
    struct Case {
        int value;
        int folderRemoved;
        int allDone;
        int expected;
    };
    // Read from the cases: an empty bar steps to 120. Before the folder is removed the bar holds
    // at 28500, and a higher value such as 29950 is pulled back to 28500. Once the folder is
    // removed the bar moves to at least 28500 and holds at 29900. When all is done, 29000 goes to
    // 29999. No case leaves page 0.
    const Case cases[] = {
        {0, 0, 0, 120},       {28400, 0, 0, 28500}, {28500, 0, 0, 28500}, {100, 1, 0, 28500},
        {29850, 1, 0, 29900}, {29900, 1, 0, 29900}, {29000, 1, 1, 29999}, {29950, 0, 0, 28500},
    };
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        run_->Flags().folderRemoved = c.folderRemoved;
        run_->Flags().allDone = c.allDone;
        wizard_->OnProgressTimer(kProgressTimerId);
        EXPECT_EQ(bar->GetValue(), c.expected) << c.value << " " << c.folderRemoved << c.allDone;
        EXPECT_EQ(Page(), 0);
    }
    // A full bar under the wrong timer id stays as it is and the page does not change; the right
    // id then moves the wizard to page 1.
    bar->SetValue(kProgressFull);
    wizard_->OnProgressTimer(kProgressTimerId + 1);
    EXPECT_EQ(bar->GetValue(), kProgressFull) << "other timers leave the bar";
    wizard_->OnProgressTimer(kProgressTimerId);
    EXPECT_EQ(Page(), 1) << "a full bar moves on to the next page";
}

TEST_F(UninstallWindows, TheCloseButtonAsksFirstAndTheCancelButtonLeavesWithoutRemoving) {
    OpenWizard();
    // The question box is modal inside the click: a helper answers it.
    auto answer = [&](int x, int y) {
        return std::thread([x, y] {
            if (win::HWND box = WaitForShownBox()) {
                AnswerUntilGone(box, [&] { ClickAt(box, x, y); });
            }
        });
    };
    std::thread no = answer(292, 144);  // "NOBtn"
    Click(L"Wizard_CloseBtn");
    // The helper is joined before the check, so the box's answer has been handled.
    no.join();
    win::PumpMessages(50);
    ASSERT_TRUE(win::IsWindow(hwnd_)) << "no: the wizard stays";

    std::thread yes = answer(196, 144);  // "YESBtn"
    Click(L"Wizard_CloseBtn");
    yes.join();
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    // After a yes the wizard allows closing even though nothing was removed, and the program file
    // is still there.
    EXPECT_TRUE(wizard_->AllowsClose());
    EXPECT_TRUE(Exists(install_.location + "/MirelDesk"));

    // A second wizard over the same install; CreateWizard replaces wizard_, run_ and hwnd_.
    OpenWizard();
    Click(L"CancelBtn4UninstallPage");
    ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000));
    EXPECT_TRUE(Exists(install_.location + "/MirelDesk"));
    // Cancel ends the wizard without reaching the finish page, so nothing is opened.
    EXPECT_FALSE(Exists(opened_));
}

// The question box's window: its own text stays the name the program knows
// it by, and the desktop lists it by its caption.
TEST_F(UninstallWindows, TheQuestionBoxAnswersYesOnlyForItsYesButtonAndEnter) {
    struct Case {
        const char* what;
        int x, y;  // a click there, or Enter when x is 0
        bool yes;
    };
    const Case cases[] = {
        {"YESBtn", 196, 144, true},
        {"NOBtn", 292, 144, false},
        {"CloseBtn", 342, 18, false},
        {"Enter", 0, 0, true},
    };
    for (const Case& c : cases) {
        // shown is atomic because the helper thread sets it; text and title are read only after
        // join.
        std::atomic<bool> shown{false};
        std::wstring text;
        std::string title;
        std::thread helper([&] {
            win::HWND box = WaitForShownBox();
            if (!box) {
                return;
            }
            shown = true;
            text = win::GetWindowTextString(box);
            // Waits up to 10 seconds for this process's top-level window at the box's screen
            // rectangle to carry a title.
            mirel::test::Poll(
                [&] {
                    win::RECT rect{};
                    win::GetWindowRect(box, &rect);
                    title = mirel::test::XTopLevelAt(getpid(), rect).title;
                    return !title.empty();
                },
                10000);
            AnswerUntilGone(box, [&] {
                if (c.x == 0) {
                    win::SendMessageW(box, win::WM_KEYDOWN, win::VK_RETURN, 0);
                } else {
                    ClickAt(box, c.x, c.y);
                }
            });
        });
        // AskQuestion blocks this thread until the helper's answer closes the box.
        bool answer = AskQuestion(nullptr, kRunningProgramsQuestion) == Answer::kYes;
        helper.join();
        EXPECT_TRUE(shown) << c.what;
        EXPECT_EQ(text, L"MessageBoxWnd") << c.what;
        EXPECT_EQ(title, "提示") << c.what;
        EXPECT_EQ(answer, c.yes) << c.what;
        // Lets the closed box's last messages run before the next case looks for a box.
        win::PumpMessages(20);
    }
}

// A folder of the install replaced by a link out of it: its recorded files
// cannot be removed from there. The failure keeps everything that lets the
// user start the uninstall again and everything of the user's, says what
// went and what stayed, and the next run, the link put right, finishes.
TEST_F(UninstallWindows, ARemovalThatStopsKeepsWhatItSaysAndCanBeRunAgain) {
    const std::string outside = home_.Root() + "/outside";
    const std::string skin = install_.location + "/skin/MirelDesk";
    test::MakeFolder(outside + "/common");
    // The check confirms that the skin folder existed and was removed before the link takes its
    // place.
    ASSERT_GT(std::filesystem::remove_all(skin), 0u);
    // The skin path is now a link to outside, which holds only an empty common folder.
    test::MakeLink(outside, skin);
    // User data, an autostart entry and two menu entries: the failed run must keep all of them,
    // and the second run must remove them.
    const std::string data = home_.DataHome() + "/Mirel/main";
    const std::string autostart = home_.ConfigHome() + "/autostart/mrdk.desktop";
    const std::string entries = home_.DataHome() + "/applications";
    test::MakeFolder(data);
    WriteFile(data + "/cookies", "x");
    test::MakeFolder(home_.ConfigHome() + "/autostart");
    WriteFile(autostart, "[Desktop Entry]\n");
    test::MakeFolder(entries);
    WriteFile(entries + "/mirel-desk.desktop", "[Desktop Entry]\n");
    WriteFile(entries + "/mirel-reader.desktop", "[Desktop Entry]\n");

    OpenWizard();
    Key(win::WM_KEYDOWN, win::VK_RETURN);
    ASSERT_TRUE(win::PumpUntil([&] { return Page() == 2; }, 20000));
    EXPECT_EQ(std::wstring(Control(L"FinishTitle")->GetText()), kFailedTitle);
    const std::wstring text = Control(L"FinishText")->GetText().GetData();
    // The text must report two files of the install that could not be removed, naming the install
    // folder and a file under the linked skin folder.
    EXPECT_NE(text.find(L"“" + W(install_.location) + L"”中有2个文件未能删除，如“" + W(skin)),
              std::wstring::npos)
        << text;
    EXPECT_NE(text.find(L"已删除1个程序文件。MirelDesk和卸载程序、菜单项、卸载记录和您的数据与设置"
                        L"都已保留"),
              std::wstring::npos)
        << text;
    // The log must carry a Failed line that names the install folder.
    EXPECT_NE(test::ReadLog().find(L"[Failed] “" + W(install_.location)), std::wstring::npos);

    EXPECT_FALSE(Exists(install_.location + "/libGrablet.so")) << "what could go went";
    EXPECT_TRUE(Exists(install_.location + "/MirelDesk"));
    EXPECT_TRUE(Exists(install_.location + "/MirelUni"));
    EXPECT_TRUE(Exists(install_.location + "/uninstall.record"));
    for (const std::string& file : install_.shareFiles) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    for (const std::string& kept : {data + "/cookies", autostart, entries + "/mirel-desk.desktop",
                                    entries + "/mirel-reader.desktop"}) {
        EXPECT_TRUE(Exists(kept)) << kept;
    }

    // The user takes the link away; the record is accepted again and the
    // uninstall finishes.
    ASSERT_EQ(unlink(skin.c_str()), 0);
    UninstallPlan plan;
    std::wstring shown;
    ASSERT_EQ(PrepareUninstall(install_.location, &plan, &shown), RecordCheck::kAccepted);
    // The removal runs directly on this thread with no wizard, and its return value and flags
    // report the outcome.
    UninstallRun again(plan);
    EXPECT_EQ(UninstallThreadProc(again), 0);
    EXPECT_EQ(again.Flags().failed, 0);
    EXPECT_EQ(again.Flags().allDone, 1);
    EXPECT_FALSE(Exists(install_.location));
    // The second run removes the user data folder and the entries that the first run kept.
    for (const std::string& gone : {data, autostart, entries + "/mirel-desk.desktop",
                                    entries + "/mirel-reader.desktop", install_.shareFiles[0]}) {
        EXPECT_FALSE(Exists(gone)) << gone;
    }
}

TEST_F(UninstallWindows, TheFinishPageOpensNothingButAWebAddressOfTheService) {
    // Neither an option-like value nor a file address is a web address of the service, so the
    // finish page must refuse both.
    for (const char* root : {"--help", "file:///etc/passwd"}) {
        setenv("MIREL_SERVICE_ROOT", root, 1);
        OpenWizard();
        // Jumps straight to the finish page without running a removal.
        static_cast<DuiLib::CTabLayoutUI*>(Control(L"WizardTab"))->SelectItem(2);
        Key(win::WM_KEYDOWN, win::VK_RETURN);
        ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(hwnd_); }, 5000)) << root;
        // A full second with no opened file shows that the opener was never run.
        EXPECT_FALSE(win::PumpUntil([&] { return Exists(opened_); }, 1000)) << root;
        EXPECT_NE(test::ReadLog().find(L"[Failed] the service_root setting \"" + W(root)),
                  std::wstring::npos)
            << root;
    }
}

// SendMessageW runs the handler on the wizard's thread before it returns, so the effects can be
// checked at once.
TEST_F(UninstallWindows, TheFinishMessageRunsTheLastStepsOnTheWizardsThread) {
    OpenWizard();
    test::MakeFolder(home_.Root() + "/config/autostart");
    WriteFile(home_.Root() + "/config/autostart/mrdk.desktop", "");
    win::SendMessageW(hwnd_, WM_MRDK_UNINSTALL_FINISH, 0, 0);
    EXPECT_EQ(run_->Flags().allDone, 1);
    EXPECT_FALSE(Exists(install_.location + "/uninstall.record"));
    EXPECT_FALSE(Exists(home_.Root() + "/config/autostart/mrdk.desktop"));
    EXPECT_FALSE(Exists(install_.shareFiles[0]));
    EXPECT_TRUE(Exists(install_.location + "/MirelDesk")) << "the program folder is the worker's";
}

}  // namespace
}  // namespace mirel::uninstall

// Posted and sent messages across threads, nested loops and quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/tests/recorder.h"
#include "platform/win/ui/window.h"

using namespace win;
using wintest::MakeWindow;

namespace {

// kDouble answers with twice its wParam and notes whether it ran on the UI thread; kNote appends
// its wParam to notes.
constexpr UINT kDouble = WM_USER + 1;
constexpr UINT kNote = WM_USER + 2;

// Each test runs headless with an empty log and a handler bound to this fixture's notes and
// ui_thread_seen.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitUi(UiMode::Headless));
        wintest::Log().clear();
        wintest::CurrentHandler() = [this](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
            if (msg == kDouble) {
                ui_thread_seen = IsUiThread();
                *r = static_cast<LRESULT>(wp * 2);
                return true;
            }
            if (msg == kNote) {
                notes.push_back(static_cast<int>(wp));
                *r = 0;
                return true;
            }
            return false;
        };
    }
    // The handler captures this, so it is dropped before the fixture goes away.
    void TearDown() override { wintest::CurrentHandler() = nullptr; }

    std::vector<int> notes;
    bool ui_thread_seen = false;
};

TEST_F(Messages, PostedMessagesArriveInOrderFromTheLoop) {
    HWND hwnd = MakeWindow(L"posts");
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(PostMessageW(hwnd, kNote, static_cast<WPARAM>(i), 0));
    }
    // Posting only queues: nothing arrives until the loop is pumped.
    EXPECT_TRUE(notes.empty());
    ASSERT_TRUE(PumpUntil([&] { return notes.size() == 5; }, 2000));
    // Messages are delivered in the order they were posted.
    EXPECT_EQ(notes, (std::vector<int>{0, 1, 2, 3, 4}));
    DestroyWindow(hwnd);
    // After destruction a post fails and a send answers 0 without reaching the handler.
    EXPECT_FALSE(PostMessageW(hwnd, kNote, 9, 0));
    EXPECT_EQ(SendMessageW(hwnd, kDouble, 4, 0), 0);
}

TEST_F(Messages, AMessagePostedToAWindowThatEndsMeanwhileIsDropped) {
    HWND hwnd = MakeWindow(L"ends");
    PostMessageW(hwnd, kNote, 1, 0);
    DestroyWindow(hwnd);
    PumpMessages(20);
    // The queued note is discarded rather than delivered to a handle that no longer names a
    // window.
    EXPECT_TRUE(notes.empty());
}

TEST_F(Messages, SendFromAnotherThreadWaitsForTheWindowProcedureOnTheUiThread) {
    HWND hwnd = MakeWindow(L"sends");
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The send blocks the worker until the main thread, pumping below, runs the procedure: 21
        // doubled is 42.
        result = SendMessageW(hwnd, kDouble, 21, 0);
        PostMessageW(hwnd, kNote, 5, 0);
        done = true;
    });
    // Waiting for the note as well shows that the post made after the send was delivered too.
    ASSERT_TRUE(PumpUntil([&] { return done.load() && !notes.empty(); }, 5000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(ui_thread_seen);
    EXPECT_EQ(notes, std::vector<int>{5});
    DestroyWindow(hwnd);
}

TEST_F(Messages, AnotherThreadCreatesAndPlacesWindowsThroughTheUiThread) {
    std::atomic<HWND> made{nullptr};
    std::thread worker([&] {
        HWND hwnd = MakeWindow(L"from worker");
        // The worker's calls complete through the UI thread, which this thread keeps pumping; x 1
        // with width 30 puts the right edge at 31.
        MoveWindow(hwnd, 1, 2, 30, 40, TRUE);
        made = hwnd;
    });
    ASSERT_TRUE(PumpUntil([&] { return made.load() != nullptr; }, 5000));
    worker.join();
    RECT r;
    ASSERT_TRUE(GetWindowRect(made, &r));
    EXPECT_EQ(r.right, 31);
    DestroyWindow(made);
}

TEST_F(Messages, NestedLoopEndsWhenItsWindowIsDestroyed) {
    HWND modal = MakeWindow(L"modal", WS_POPUP | WS_VISIBLE);
    // The handler leaves WM_CLOSE to DefWindowProcW, which destroys the window, so the nested loop
    // returns true.
    PostMessageW(modal, WM_CLOSE, 7, 0);
    EXPECT_TRUE(RunLoopUntilDestroyed(modal));
    EXPECT_FALSE(IsWindow(modal));
}

// A modal window opened by a posted message still sees the messages that
// were posted before it opened, as a modal loop on Windows dispatches what
// is already queued: another process waiting on one of them would wait for
// as long as the window stays open.
HWND g_guarded_modal = nullptr;

TEST_F(Messages, ANestedLoopRunsWhatWasPostedBeforeIt) {
    HWND modal = MakeWindow(L"modal", WS_POPUP | WS_VISIBLE);
    // Without it the nested loop would never end.
    g_guarded_modal = modal;
    // Only a captureless lambda can serve as the timer procedure, hence the global.
    UINT_PTR guard = SetTimer(nullptr, 0, 2000,
                              [](HWND, UINT, UINT_PTR, DWORD) { DestroyWindow(g_guarded_modal); });
    bool nested_ran_it = false;
    bool in_nested = false;
    // This task enters the nested loop; the next one, queued before that loop started, must run
    // inside it, see in_nested true and end it by destroying modal.
    PostTask([&] {
        in_nested = true;
        RunLoopUntilDestroyed(modal);
        in_nested = false;
    });
    PostTask([&] {
        nested_ran_it = in_nested;
        DestroyWindow(modal);
    });
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(modal) && !in_nested; }, 5000));
    KillTimer(nullptr, guard);
    EXPECT_TRUE(nested_ran_it);
}

TEST_F(Messages, QuitEndsNestedAndOuterLoops) {
    HWND modal = MakeWindow(L"modal", WS_POPUP | WS_VISIBLE);
    bool inner_ended_by_quit = false;
    // Run by the outer loop, this task queues the quit and then enters the nested loop, which runs
    // that task and returns false for the quit.
    PostTask([&] {
        PostTask([] { PostQuitMessage(3); });
        inner_ended_by_quit = !RunLoopUntilDestroyed(modal);
    });
    // The same quit then ends the outer loop with code 3, is cleared once taken, and destroys no
    // window.
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_TRUE(inner_ended_by_quit);
    EXPECT_FALSE(IsQuitPending());
    EXPECT_TRUE(IsWindow(modal));
    DestroyWindow(modal);

    // A quit from another thread before the loop runs ends it at once.
    std::thread([] { QuitMessageLoop(5); }).join();
    EXPECT_EQ(RunMessageLoop(), 5);
}

}  // namespace

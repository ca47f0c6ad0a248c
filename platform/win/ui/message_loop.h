#pragma once

// The one message loop of a program: the GLib main loop of the main thread.
// GTK, the skin kit, the browser layer and every window message run on it.
//
// Entry points for everyone who needs "run the loop" and "quit the loop":
//   win::RunMessageLoop()   runs until win::QuitMessageLoop / PostQuitMessage;
//   win::QuitMessageLoop()  ends every running loop, nested ones included
//                           (a modal loop that sees the quit passes it on).

#include <functional>

#include "platform/win/ui/types.h"

namespace win {

enum class UiMode {
    Auto,      // GTK when a display can be opened and MIREL_UI_HEADLESS is not 1
    Gtk,       // GTK top-level windows; fails without a display
    Headless,  // windows exist and paint into memory only (tests, PNG rendering)
};

// Makes the calling thread the user-interface thread and picks the backend.
// Safe to call more than once; later calls return the first result. Returns
// false only when the Gtk mode was asked for and no display can be opened.
bool InitUi(UiMode mode = UiMode::Auto);
bool IsUiInitialised();
bool IsHeadless();
// True on the thread that called InitUi.
bool IsUiThread();

// Runs the loop until a quit. Nested calls are allowed (modal loops); a quit
// ends all of them. Returns the quit code.
int RunMessageLoop();
// Ends the running loops with the given code; safe from any thread. When no
// loop runs, the next RunMessageLoop returns at once with this code.
void QuitMessageLoop(int code = 0);
void PostQuitMessage(int code);
// True between a quit and the return of the outermost loop.
bool IsQuitPending();

// Runs a nested loop until the window is destroyed or a quit arrives.
// Returns false when a quit ended it (the quit stays pending for outer loops).
bool RunLoopUntilDestroyed(HWND hwnd);

// Runs pending work for at most the given time and returns; for tests and
// for code that must let the loop breathe while it waits.
void PumpMessages(int max_ms = 0);
// Pumps until the condition holds or the time runs out; returns the
// condition. The one "wait for it" of the tests and of code that waits on the
// loop (on the UI thread): it looks at the condition at least every few
// milliseconds, also when another thread is the one to change it.
bool PumpUntil(const std::function<bool()>& done, int timeout_ms);

// Runs the task on the user-interface thread: at once when called there
// (synchronous variant) or queued (asynchronous variant).
void PostTask(std::function<void()> task);
// Runs the task on the UI thread and waits for it; runs it directly when the
// caller is the UI thread.
void RunOnUiThread(const std::function<void()>& task);

}  // namespace win

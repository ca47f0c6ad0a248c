#pragma once

// The main window's object without a window of its own, for the account
// windows' headless tests: it keeps the session and the account window on
// show as the real one does, and what the account windows post to it
// reaches the stand-in window the test gives instead.

#include "desk/mainwnd/tests/main_frame_fixture.h"

namespace account_test {

// Made before the window's object, which reads them.
struct StandInSettings {
    UserSettings settings{SettingsFilePath()};
};

class StandInMainFrame : private StandInSettings, public MainFrame {
public:
    StandInMainFrame(Session& session, win::HWND window)
        : MainFrame(session, settings, MainFrameParts()), window_(window) {}

    win::HWND GetHWND() const override { return window_; }

private:
    win::HWND window_;
};

}  // namespace account_test

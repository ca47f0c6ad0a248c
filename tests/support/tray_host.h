#pragma once

// A real notification area for the tray tests: trayer (the XEmbed system
// tray of the Debian package) on the test's display, and the pointer's
// clicks on the screen through the X server's test extension, so that a
// click reaches a window of another program (the tray icon) as a person's
// would.

#include <sys/types.h>

#include <string>

#include "platform/win/ui/types.h"

namespace mirel::test {

class TrayHost {
public:
    // Starts trayer on $DISPLAY and waits until it owns the tray's
    // selection (Running() false when it did not).
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool Running() const { return running_; }
    // Ends the host (as a desktop panel that crashes); Start it again.
    void Stop();
    bool Start();

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

// True while some program owns the display's system tray selection.
bool TrayHostPresent();

// The screen rectangle of the first embedded tray icon whose window class
// (its instance name) is `wm_class`; false when none shows.
bool FindTrayIcon(const std::string& wm_class, win::RECT* rect);

// Waits until such an icon shows and stays in one place (the host lays its
// icons out again as they come); its rectangle then.
bool WaitForTrayIcon(const std::string& wm_class, win::RECT* rect, int timeout_ms);

// Moves the pointer to the screen point and presses and releases the
// button there (1 left, 3 right).
void ClickScreen(int x, int y, int button);

// Presses and releases the keys of the lower-case letters and digits of
// `keys`, one after another, as the keyboard does: they go to the window
// that has the display's keyboard focus. False when a key has no code.
bool TypeOnScreen(const std::string& keys);

}  // namespace mirel::test

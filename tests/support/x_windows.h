#pragma once

// The top-level windows of another process as the X server and the window
// manager see them: found by the process id the toolkit sets on them, their
// titles and size hints read as a window manager reads them, and destroyed
// from outside as another X client (a misbehaving tool, a killed panel)
// can destroy them.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/ui/types.h"

namespace mirel::test {

struct XTopLevel {
    unsigned long xid = 0;
    win::RECT rect{};  // on the screen
    bool viewable = false;
    std::string title;  // _NET_WM_NAME (UTF-8), else WM_NAME
};

// The top-level windows whose _NET_WM_PID is `pid`, mapped or not.
std::vector<XTopLevel> XTopLevelsOf(pid_t pid);

// The viewable top-level window of `pid` that lies at `rect`; xid 0 when
// there is none.
XTopLevel XTopLevelAt(pid_t pid, const win::RECT& rect);

// The minimum size the window asks the window manager for (WM_NORMAL_HINTS,
// PMinSize); false when it asks for none.
bool XMinimumSize(unsigned long xid, int* width, int* height);

// Destroys the window from this test's own X connection.
bool DestroyXWindow(unsigned long xid);

// Moves the window's top-left corner to the screen point from this test's
// own X connection, as a person dragging it aside would.
bool MoveXWindow(unsigned long xid, int x, int y);

// The window that holds the display's keyboard focus (XGetInputFocus): a
// window's xid, or 0 for none and 1 for whatever the pointer is over.
unsigned long XInputFocus();

}  // namespace mirel::test

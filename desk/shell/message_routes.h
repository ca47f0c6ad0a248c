#pragma once

// How a feature takes the messages that are its own, so that the main
// window needs no case and no method for them: the program's private
// window messages (mrdk_messages.h) it handles, and the rows of the main
// browser's page messages it answers. The main window keeps one and hands
// it to each part it is given (`RouteMessages` of the part's role in
// its own header); a part built outside those roles registers at wiring
// the same way.

#include <functional>

#include "desk/browser/page_messages.h"
#include "platform/win/ui/types.h"

class MainWindowHost;

class MessageRoutes {
public:
    // Runs on the main window's thread with the window that took the
    // message; the window answers 1 for it.
    using WindowMessageHandler =
        std::function<void(MainWindowHost& window, win::WPARAM wparam, win::LPARAM lparam)>;
    // Adds the feature's rows (message_table.h: name, signature, handler)
    // to the table of the main window's browser client.
    using PageRows = std::function<void(PageMessageTable& rows)>;

    // False (and nothing routed) when the message already has its handler
    // or is none of the program's own (below WM_USER).
    virtual bool RouteWindowMessage(win::UINT message, WindowMessageHandler handler) = 0;
    // The rows go into the client's table when the client is made (at once
    // when it is there already). A name the table holds already keeps its
    // first row.
    virtual void AddPageRows(PageRows rows) = 0;

protected:
    ~MessageRoutes() = default;
};

// A feature row whose work must not run inside the engine's call that
// brought the page's message: the work runs on a later turn of the main
// window's loop as `message` (one of the page calls of mrdk_messages.h),
// with the window that took it. Dropped when the client has no main window
// any more. The row answers false.
PageMessageTable::Handler LaterWithMainWindow(
    MainWindowHost& window, win::UINT message,
    std::function<std::function<void(MainWindowHost&)>(const PageMessage&)> read);

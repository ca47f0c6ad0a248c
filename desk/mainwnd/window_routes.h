#pragma once

// The routes of the messages the main window's parts take themselves
// (desk/shell/message_routes.h): the program's window messages by number and
// the rows the main browser's client answers pages with. The window keeps
// one and has its parts route into it anew whenever they change, so that
// nothing routed outlives the part that handles it.

#include <map>

#include "desk/browser/page_messages.h"
#include "desk/shell/message_routes.h"

class WindowRoutes : public MessageRoutes {
public:
    bool RouteWindowMessage(win::UINT message, WindowMessageHandler handler) override;
    void AddPageRows(PageRows rows) override;

    // Every route and row goes; the table itself stays where the client
    // finds it.
    void Clear();
    // Runs the message's route with `window`: false when it has none.
    bool Run(MainWindowHost& window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam);
    // The rows the main browser's client answers before its own.
    const PageMessageTable* PageRowTable() const { return &page_rows_; }

private:
    std::map<win::UINT, WindowMessageHandler> window_routes_;
    PageMessageTable page_rows_;
};

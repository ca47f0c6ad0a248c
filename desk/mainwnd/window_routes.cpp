/*
 * Holds the routes the main window's parts register: one handler per program message at or above
 * WM_USER, plus page rows written into one table; Run calls the handler routed for a message.
 */
#include "desk/mainwnd/window_routes.h"

#include <utility>

bool WindowRoutes::RouteWindowMessage(win::UINT message, WindowMessageHandler handler) {
    if (message < win::WM_USER || !handler) {
        return false;
    }
    // emplace leaves an existing route in place, so a second route for the same message is refused
    // with false.
    return window_routes_.emplace(message, std::move(handler)).second;
}

void WindowRoutes::AddPageRows(PageRows rows) {
    if (rows) {
        rows(page_rows_);
    }
}

void WindowRoutes::Clear() {
    window_routes_.clear();
    page_rows_ = PageMessageTable();
}

bool WindowRoutes::Run(MainWindowHost& window, win::UINT message, win::WPARAM wparam,
                       win::LPARAM lparam) {
    auto route = window_routes_.find(message);
    if (route == window_routes_.end()) {
        return false;
    }
    // A copy: the handler may give the window other parts.
    const WindowMessageHandler handler = route->second;
    handler(window, wparam, lparam);
    return true;
}

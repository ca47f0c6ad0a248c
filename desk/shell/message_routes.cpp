// The one piece of routing every feature's page rows share. The routes
// themselves are the features' own, beside their work.

#include "desk/shell/message_routes.h"

#include "desk/browser/page_binding.h"
#include "desk/browser/web_client.h"

PageMessageTable::Handler LaterWithMainWindow(
    MainWindowHost& window, win::UINT message,
    std::function<std::function<void(MainWindowHost&)>(const PageMessage&)> read) {
    // The call reaches the window's loop only while the window lives, and
    // the client's table that holds this row is the window's.
    return [&window, message, read](const PageMessage& page) {
        PostPageCall(page.client.MainWindow(), message,
                     [&window, work = read(page)] { work(window); });
        return false;
    };
}

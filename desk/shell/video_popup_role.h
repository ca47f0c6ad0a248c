#pragma once

// The video pop-up as the main window calls it. desk/video implements it
// (PlayVideoPopup).

#include <string>

#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"
#include "platform/win/ui/types.h"

class WebClient;

// The video pop-up of the pages' "playVideo".
class VideoPopup {
public:
    virtual ~VideoPopup() = default;
    // Opens (or reuses) the pop-up, owned by the main window, on the video;
    // `main_client` (the main window's browser client, may be null) hears
    // the page's flowers and purchases and gives its downloads their folder.
    virtual void ShowVideoPopup(win::HWND owner, WebClient* main_client, const std::wstring& title,
                                const std::wstring& url) = 0;
    // Closes an open pop-up; nothing when none is open.
    virtual void CloseVideo() = 0;
    // The pages' row "playVideo", which the feature adds itself
    // (desk/video); none by default.
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};

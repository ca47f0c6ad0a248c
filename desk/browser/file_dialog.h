#pragma once

// The folder chooser of the page message "Dialog.FileOpen": a page asks the
// user for its download folder.

#include "platform/cef/cef_browser.h"

class WebClient;

// Shows the folder chooser "选择存储路径" over the client's main window.
// The chosen folder, as the desktop gives it (UTF-8 throughout, with one
// trailing "/"), becomes the main window's download folder and goes back to
// the asking page as "Dialog.FileOpen" with [[folder]]. Cancelling, or a
// choice without a path, changes nothing and sends nothing. While the
// chooser is open, a further request brings it forward and is dropped.
void ChooseStorageFolder(WebClient& client, CefRefPtr<CefBrowserHost> host);

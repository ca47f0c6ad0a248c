#pragma once

// The section pages' DOM messages. Once a section page has loaded, the
// program sends its web process "Message.XT" (kind 0), "Message.SNMR"
// (kind 1) or "Message.CTBJ" (kind 2) with the main window's download
// folder; the render side (dom_render_delegate.h) writes the folder into
// the page and, for the wrong-question notebook, hooks its record button.
// A press of that button comes back as the internal message
// kRecordStartMessage, a row of the voice recorder's (desk/voice), which
// starts the recording on a later turn of the client's own main window's loop.

#include "platform/cef/cef_browser.h"

inline constexpr int kDomPageMessageCount = 3;
inline constexpr const char* kDomPageMessages[kDomPageMessageCount] = {"Message.XT", "Message.SNMR",
                                                                       "Message.CTBJ"};
inline constexpr int kDomPageMessageCtbj = 2;

// Render to program: the record button of a section page was pressed. A
// name of the render side's own family, which pages cannot send.
inline constexpr char kRecordStartMessage[] = "ClientRenderer.RecordStart";

class WebClientOwner;

// Sends the DOM message of the kind (0, 1, 2) with the main window's
// download folder to the browser's web process. Nothing for another kind,
// and nothing while there is no main window (`owner`) to ask for the folder.
void SendDomPageMessage(CefRefPtr<CefBrowser> browser, int kind, const WebClientOwner* owner);

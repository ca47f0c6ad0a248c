#pragma once

// The program's own notices to the signed-in member (a failed upload or
// download), and what the main window, the tray and sign-out ask of the
// message windows.

#include <string>

#include "platform/win/ui/types.h"

class Session;

// Adds a notice for the signed-in member ("0" while nobody is) to the
// pop-up queue and the message centre, refills the centre and slides the
// pop-up in with it. type: kUploadFailedNotice (1) and
// kDownloadFailedNotice (2) add their red line, any other value none. An
// empty text adds nothing. Callable from any thread: off the user-interface
// thread the notice is handed to it.
void PushLocalNotice(int type, std::wstring text);

// From now on a store that had to be moved aside, or that cannot be saved,
// becomes a notice (desk/core/xmlstore), shown from the next turn of the
// loop: after the message windows exist when it happens at start-up, and
// never inside the store's own write.
void TellStoreTroublesAsNotices();

// Sign-out: hides the pop-up (stopping its slide) and the message centre.
void HideMessagePopups();

// Removes the signed-in member's notices from the message-centre file.
void ClearUserMessages();

// The pop-up's "WatchMessage" and the tray's "showmessage": shows the
// message centre centred (on the screen while the main window is
// minimised), then hides the pop-up and deletes its queue, whose notices
// are all in the centre.
void OpenMessageCentre();

// Start-up: the message centre (hidden, owned by the main window) and the
// pop-up (hidden), the pop-up queue of the last run deleted.
void CreateMessageWindows(win::HWND main_window, const Session& session);

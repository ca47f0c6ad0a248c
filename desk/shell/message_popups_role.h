#pragma once

// The notices' windows as the tray menu and the transfers call them.
// desk/notices implements it (NoticeWindows).

#include <string>

// The pop-up message window, the message centre and the About window, and
// the notices they show.
class MessagePopups {
public:
    virtual ~MessagePopups() = default;
    // Sign-out: the pop-up and the centre are hidden.
    virtual void HideMessagePopups() = 0;
    // The tray's "showmessage": the centre shows and the pop-up goes.
    virtual void OpenMessageCentre() {}
    // The tray's "about".
    virtual void ShowAbout() {}
    // A notice for the signed-in member (1 a failed upload, 2 a failed
    // download); callable from any thread.
    virtual void PushLocalNotice(int type, std::wstring text) {
        (void)type;
        (void)text;
    }
};

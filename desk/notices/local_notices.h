#pragma once

// The windows beside the main window that show the program's own notices
// (the About window, the message centre and the pop-up), owned by one
// object that start-up builds, and the notices to the signed-in member (a
// failed upload or download) that they show.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "desk/core/messages/message_store.h"
#include "desk/core/session/session.h"
#include "desk/shell/message_popups_role.h"
#include "desk/ui/main_frame_marks.h"
#include "platform/win/ui/types.h"

class AboutDialog;
class CShowAllMessage;
class CPopUpServerMessage;

class NoticeWindows : public MessagePopups {
public:
    // `user_id` gives the signed-in member's id text ("0" while nobody is),
    // which keys the member's notices; it is asked at each use.
    // With `session` (borrowed, outlives this), its sign-out hides the
    // pop-up and the centre (HideMessagePopups).
    explicit NoticeWindows(std::function<std::wstring()> user_id, Session* session = nullptr);
    // The centre and the pop-up still here are destroyed with it.
    ~NoticeWindows() override;
    NoticeWindows(const NoticeWindows&) = delete;
    NoticeWindows& operator=(const NoticeWindows&) = delete;

    // Start-up: the About window (owned by the main window, "AboutUs", in
    // the middle of the screen, hidden) showing the client version, the
    // message centre (hidden, owned by the main window) and the pop-up
    // (hidden), the pop-up queue of the last run deleted (its notices are in
    // the centre). The notices raised before, which waited for the pop-up,
    // slide in with it. A window that cannot be made leaves its member null,
    // and its steps are skipped.
    // `marks`: the main window's, which the windows' close rules read.
    void CreateWindows(win::HWND main_window, const std::wstring& client_version,
                       MainFrameMarksRef marks = MainFrameMarksRef());
    // The main window is on its way out: the windows close for good.
    bool MainWindowExiting() const { return m_Marks.IsExiting(); }

    // Adds a notice for the signed-in member to the pop-up queue and the
    // message centre, refills the centre and slides the pop-up in with it.
    // type: kUploadFailedNotice (1) and kDownloadFailedNotice (2) add their
    // red line, any other value none. An empty text adds nothing. A notice
    // raised before the pop-up exists waits for it; one that a file cannot
    // take (a full or read-only data folder) is kept for the rest of the run
    // instead, so it is still shown. Callable from any thread: off the
    // user-interface thread the notice is handed to it.
    void PushLocalNotice(int type, std::wstring text) override;
    // Sign-out: hides the pop-up (stopping its slide) and the message centre.
    void HideMessagePopups() override;
    // The pop-up's "WatchMessage" and the tray's "showmessage": shows the
    // message centre centred (on the screen while the main window is
    // minimised), then hides the pop-up and deletes its queue, whose notices
    // are all in the centre.
    void OpenMessageCentre() override;
    // The tray's "about": shows the About window with activation.
    void ShowAbout() override;

    // From now on a store that had to be moved aside, or that cannot be
    // saved, becomes a notice (common/xmlstore), shown from the next turn
    // of the loop: after the message windows exist when it happens at
    // start-up, and never inside the store's own write. The message store's
    // own trouble is told once for its files together, as older than the
    // notice that met it, so the pop-up shows that notice first. Withdrawn
    // when this object goes.
    void TellStoreTroublesAsNotices();
    // Removes the signed-in member's notices from the message-centre file.
    void ClearUserMessages();
    // The signed-in member's id as the store keys it.
    std::string StoreUser() const;
    // false hides the pop-up; true slides it in from the desktop's panel.
    void ShowPopUp(bool show);
    // Fills and shows the message centre with activation when it is hidden;
    // a visible centre is left as it is.
    void ShowMessageCentre();
    // The pop-up shows the signed-in member's newest notice it has not shown
    // (those waiting outside the queue file first) and takes it away; false
    // when none. Another member's notices wait for that member.
    bool ShowNextNotice();
    // True while the pop-up has a notice of the signed-in member left.
    bool HasMoreNotices() const;

    // The windows, null before CreateWindows and once each has gone.
    AboutDialog* About() const { return m_AboutDialog.get(); }
    CShowAllMessage* MessageCentre() const { return m_MessageCentre; }
    CPopUpServerMessage* PopUp() const { return m_PopUpMessage; }

    // The centre and the pop-up delete themselves with their windows and
    // tell it here first.
    void WindowGone(const CShowAllMessage* centre);
    void WindowGone(const CPopUpServerMessage* popup);

private:
    // A notice the files could not take, and whose it is.
    struct KeptNotice {
        std::string user;
        StoredNotice notice;
    };
    // The centre's notices: the member's in the file, then those kept here.
    void FillCentre();
    // The message store's own trouble not told yet (empty: none), taken.
    std::wstring TakeStoreTrouble();
    // Keeps the store's trouble, if any, as a notice of the member's that
    // neither file took.
    void KeepStoreTrouble(const std::string& user, const std::string& date);
    // The store's trouble that no notice met, told as a notice of its own.
    void TellStoreTroubleAlone();

    std::function<std::wstring()> m_UserId;
    // For the pop-up: notices of this run not in the queue file, oldest
    // first (raised before the pop-up existed, or not stored), each shown
    // only to its member.
    std::deque<KeptNotice> m_Unshown;
    // For the centre: notices its file could not take, oldest first.
    std::deque<KeptNotice> m_NotInCentre;
    bool m_TellsStoreTroubles = false;
    // The message store's trouble waiting to be told (common/xmlstore tells
    // it on the thread that met it).
    std::mutex m_TroubleLock;
    std::wstring m_StoreTrouble;
    MainFrameMarksRef m_Marks;
    Session::Subscription m_SignOutWatch;
    // Lives for the whole run, hidden and shown.
    std::unique_ptr<AboutDialog> m_AboutDialog;
    // Each deletes itself when its window is gone; this object ends those
    // still here when it goes.
    CShowAllMessage* m_MessageCentre = nullptr;
    CPopUpServerMessage* m_PopUpMessage = nullptr;
};

#pragma once

// The main window's video pop-up collaborator: one video window at a time,
// made on the pages' "playVideo" and reused while it is open. Only an
// address of the service's own origin is played; a closed window is freed
// and the next video makes a new one.
//
// The pop-up's page may give flowers or buy the video: the pop-up closes
// and the main browser's page function ("giveFlower", "buyVideo") hears it.

#include <string>

#include "desk/browser/answer_client.h"
#include "desk/core/session/session.h"
#include "desk/shell/video_popup_role.h"

class CPlayVideo;

class PlayVideoPopup : public VideoPopup, public AnswerPageTarget, public VideoWindowKeeper {
public:
    PlayVideoPopup();
    // The pop-up closes at the session's sign-out (CloseVideo).
    explicit PlayVideoPopup(Session& session);
    ~PlayVideoPopup() override;
    PlayVideoPopup(const PlayVideoPopup&) = delete;
    PlayVideoPopup& operator=(const PlayVideoPopup&) = delete;

    void ShowVideoPopup(win::HWND owner, WebClient* main_client, const std::wstring& title,
                        const std::wstring& url) override;
    void CloseVideo() override;
    // The pages' "playVideo" (video_page_rows.h).
    void RouteMessages(MessageRoutes& routes, MainWindowHost& window) override;

    void GiveFlower(const std::string& text) override;
    void BuyVideo(const std::string& first, const std::string& second,
                  const std::string& third) override;

    // The open video window, or null (borrowed: the window frees itself).
    CPlayVideo* Window() const { return m_VideoWnd; }
    // Its handle while it is on show (from its creation until it starts to
    // close), else null: the owner of the download dialogs of the pop-up's
    // page and of the Save dialog of the main page's "downloadObject".
    win::HWND VideoWindow() const override;

private:
    // The video pop-up, null when none: the pop-up clears it as it ends.
    CPlayVideo* m_VideoWnd = nullptr;
    CefRefPtr<WebClient> m_MainClient;
    Session::Subscription m_SignOutWatch;
};

/*
 * Keeps at most one CPlayVideo window for the main window and sends the pop-up page's answers back
 * to the main page. ShowVideoPopup refuses any address outside the service, then either makes the
 * window or retitles the open one, reloading it only for a new address. The window is handed a
 * callback that clears m_VideoWnd. GiveFlower and BuyVideo close the pop-up first, then call the
 * main browser's page function through the client kept from the last ShowVideoPopup.
 */
#include "desk/video/video_popup.h"

#include "desk/browser/bridge_log.h"
#include "desk/browser/js_invoke.h"
#include "desk/browser/web_client.h"
#include "desk/browser/web_client_addresses.h"
#include "desk/video/play_video.h"
#include "platform/win/ui/window.h"

// Without a session, nothing closes the pop-up at sign-out.
PlayVideoPopup::PlayVideoPopup() = default;

PlayVideoPopup::PlayVideoPopup(Session& session) {
    // The video is a view of the member who went.
    m_SignOutWatch = session.Listen(SessionStage::kViews, [this](SessionChange change) {
        if (change == SessionChange::kSignedOut) {
            CloseVideo();
        }
    });
}

PlayVideoPopup::~PlayVideoPopup() {
    if (m_VideoWnd && win::IsWindow(m_VideoWnd->GetHWND())) {
        win::DestroyWindow(m_VideoWnd->GetHWND());
    }
}

void PlayVideoPopup::ShowVideoPopup(win::HWND owner, WebClient* main_client,
                                    const std::wstring& title, const std::wstring& url) {
    if (!IsServiceAddress(url)) {
        BridgeRefusal("a video address outside the service was refused");
        return;
    }
    // Replaced on every call, so answers go to the latest main client even when the window is
    // reused.
    m_MainClient = main_client;
    if (!m_VideoWnd) {
        auto* window = new CPlayVideo({[this] { m_VideoWnd = nullptr; }, this, main_client, this});
        window->m_Title = title;
        window->m_VideoUrl = url;
        // On failure the window is freed here and m_VideoWnd stays null, so the next call tries
        // again.
        if (!window->ShowVideoWindow(owner)) {
            BridgeLog(BridgeLogLevel::kError, "the video pop-up could not be created");
            delete window;
            return;
        }
        m_VideoWnd = window;
    } else {
        m_VideoWnd->m_Title = title;
        // The video already playing goes on where it is.
        if (url != m_VideoWnd->m_VideoUrl) {
            m_VideoWnd->m_VideoUrl = url;
            m_VideoWnd->LoadVideo();
        }
    }
    m_VideoWnd->ShowWindow(true, true);
    win::SetForegroundWindow(m_VideoWnd->GetHWND());
}

win::HWND PlayVideoPopup::VideoWindow() const {
    return m_VideoWnd ? m_VideoWnd->GetHWND() : nullptr;
}

void PlayVideoPopup::CloseVideo() {
    if (m_VideoWnd) {
        m_VideoWnd->CloseVideo();
    }
}

void PlayVideoPopup::GiveFlower(const std::string& text) {
    CloseVideo();
    if (m_MainClient) {
        SendJsInvoke(m_MainClient->GetBrowser(), "giveFlower", 1, text.c_str());
    }
}

void PlayVideoPopup::BuyVideo(const std::string& first, const std::string& second,
                              const std::string& third) {
    CloseVideo();
    if (m_MainClient) {
        SendJsInvoke(m_MainClient->GetBrowser(), "buyVideo", 3, first.c_str(), second.c_str(),
                     third.c_str());
    }
}

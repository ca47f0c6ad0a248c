#pragma once

// The video pop-up ("PopupWindow"): a skinned window with a title line and
// one browser, of its own answer and video client, that plays the video
// page. The window is created hidden; the browser reports itself to the
// window (WM_MRDK_POPUP_BROWSER_CREATED), which then places it in the
// layout "hLayoutPupupMain" and loads the video. A resize only moves the
// browser: the video goes on playing.
//
// Closing by the close button, by the title bar's close and by CloseVideo
// each tells the owner once (`closed`). The object deletes itself when its
// window is gone.

#include <functional>
#include <string>

#include "desk/browser/answer_client.h"
#include "desk/ui/browser_popup_wnd.h"
#include "platform/duilib/ui_lib.h"

class CPlayVideo : public BrowserPopupWnd {
public:
    struct Owner {
        // The window is closing (or gone): the owner forgets the object.
        std::function<void()> closed;
        // Who hears the page's flowers and purchases (borrowed).
        AnswerPageTarget* pages = nullptr;
        // The main window's browser client, for the page's downloads.
        CefRefPtr<WebClient> main_client;
        // Who keeps this window while it is on show, for the owner of the
        // page's download dialogs (borrowed).
        const VideoWindowKeeper* keeper = nullptr;
    };

    explicit CPlayVideo(Owner owner);
    ~CPlayVideo() override;

    // Creates the window hidden, owned by `owner`, centred. Null when it
    // could not be created (the object is then the caller's to delete).
    DuiLib::HWND ShowVideoWindow(DuiLib::HWND owner);
    // Places the browser, shows the title and loads the video address;
    // nothing before the browser exists. An address of another origin than
    // the service's is never loaded.
    void LoadVideo();
    // Closes the window.
    void CloseVideo() { ClosePopup(); }

    std::wstring m_Title;
    std::wstring m_VideoUrl;

    // The browser's client (tests read its browser).
    CefRefPtr<CZNJFAnswerBroswerClient> Client() const { return m_Client; }

    DuiLib::LPCTSTR GetWindowClassName() const override;

protected:
    DuiLib::CDuiString GetSkinFile() override;
    void CreatePopupBrowser() override;
    void OnBrowserCreated(DuiLib::HWND browser) override;
    // Only moves the browser: reloading would start the video again from
    // its beginning.
    void OnLayoutResized() override;

private:
    AnswerPageTarget* m_Pages;
    CefRefPtr<WebClient> m_MainClient;
    const VideoWindowKeeper* m_Keeper;
    DuiLib::CControlUI* m_pTitle = nullptr;
    CefRefPtr<CZNJFAnswerBroswerClient> m_Client;
};

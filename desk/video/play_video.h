#pragma once

// The video pop-up ("PopupWindow"): a skinned window with a title line and
// one browser, of its own answer and video client, that plays the video
// page. The window is created hidden; the browser reports itself to the
// window (WM_MRDK_POPUP_BROWSER_CREATED), which then places it in the
// layout "hLayoutPupupMain" and loads the video. A resize only moves the
// browser: the video goes on playing.
//
// Closing by the close button, by the title bar's close and by CloseVideo
// each tells the owner once (`closed`) and clears g_VideoWindow. The object
// deletes itself when its window is gone.

#include <functional>
#include <string>

#include "desk/browser/answer_client.h"
#include "platform/duilib/ui_lib.h"

class CPlayVideo : public DuiLib::WindowImplBase {
public:
    struct Owner {
        // The window is closing (or gone): the owner forgets the object.
        std::function<void()> closed;
        // Who hears the page's flowers and purchases (borrowed).
        AnswerPageTarget* pages = nullptr;
        // The main window's browser client, for the page's downloads.
        CefRefPtr<WebClient> main_client;
    };

    explicit CPlayVideo(Owner owner);
    ~CPlayVideo() override;
    CPlayVideo(const CPlayVideo&) = delete;
    CPlayVideo& operator=(const CPlayVideo&) = delete;

    // Creates the window hidden, owned by `owner`, centred; g_VideoWindow
    // takes its handle. Null when it could not be created (the object is
    // then the caller's to delete).
    DuiLib::HWND ShowVideoWindow(DuiLib::HWND owner);
    // Places the browser, shows the title and loads the video address;
    // nothing before the browser exists. An address of another origin than
    // the service's is never loaded.
    void LoadVideo();
    // Closes the window.
    void CloseVideo();

    std::wstring m_Title;
    std::wstring m_VideoUrl;

    // The browser's client (tests read its browser).
    CefRefPtr<CZNJFAnswerBroswerClient> Client() const { return m_Client; }

    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override;
    DuiLib::CDuiString GetSkinFile() override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, DuiLib::BOOL& bHandled) override;

private:
    // Moves the browser's window to the layout's place.
    void PlaceBrowser(CefRefPtr<CefBrowser> browser);
    // The window is closing: g_VideoWindow and the owner let go, once.
    void NoteClosed();

    Owner m_Owner;
    DuiLib::CControlUI* m_pLayout = nullptr;
    DuiLib::CControlUI* m_pTitle = nullptr;
    DuiLib::RECT m_BrowserRect{};
    CefRefPtr<CZNJFAnswerBroswerClient> m_Client;
    bool m_bClosed = false;
    // Messages being handled now; the object goes only when none is, so a
    // window destroyed inside one of its handlers never pulls the object
    // away under it.
    int m_nHandling = 0;
    bool m_bGone = false;
};

#pragma once

// A skinned pop-up window that holds one browser, a child window laid over
// a layout of its skin. The browser itself is made by the window built on
// this one (which knows the browser layer) and reports itself with
// WM_MRDK_POPUP_BROWSER_CREATED, its window handle in lParam.
//
// Closing by "closebtn", by the desktop's close (SC_CLOSE) or by
// ClosePopup tells the keeper once (`closed`), also when the window goes
// some other way (its owner went). The object deletes itself once its
// window is gone, never inside one of its own handlers: a window destroyed
// while one of its messages is handled does not pull the object away under
// that handler.

#include <functional>

#include "desk/ui/skin_window.h"

class BrowserPopupWnd : public SkinWindow {
public:
    BrowserPopupWnd(const BrowserPopupWnd&) = delete;
    BrowserPopupWnd& operator=(const BrowserPopupWnd&) = delete;

    // Creates the window (a visible pop-up with frame and clipping, `width`
    // x `height`) owned by `owner` and centres it over the owner; the
    // caller hides it until there is something to show. Null when it could
    // not be made (the object is then the caller's to delete).
    DuiLib::HWND CreatePopup(DuiLib::HWND owner, const wchar_t* title, int width, int height);
    // Tells the keeper and closes the window (result 1).
    void ClosePopup();

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    // Finds the layout, then CreatePopupBrowser.
    void InitWindow() override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

protected:
    // `layout`: the skin's control the browser covers, `inset` pixels in on
    // every side; `closed`: the window is closing (or gone), called once.
    BrowserPopupWnd(const wchar_t* layout, int inset, std::function<void()> closed);
    ~BrowserPopupWnd() override;

    // The skin is built: the window makes its browser, a child of it.
    virtual void CreatePopupBrowser() = 0;
    // The browser reported itself (WM_MRDK_POPUP_BROWSER_CREATED).
    virtual void OnBrowserCreated(DuiLib::HWND browser) = 0;
    // The layout changed its size or place.
    virtual void OnLayoutResized() = 0;
    // The window is closing, before the keeper hears it; once.
    virtual void OnClosing() {}

    // Moves the browser's window over the layout's place (the last place
    // known when the skin has no such layout).
    void PlaceBrowser(DuiLib::HWND browser);

private:
    // The window's one switch: the desktop's close and the browser's report,
    // then the window base for everything.
    DuiLib::LRESULT HandlePopupMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                       DuiLib::LPARAM lParam);
    void NoteClosed();

    const wchar_t* m_LayoutName;
    int m_Inset;
    std::function<void()> m_Closed;
    DuiLib::CControlUI* m_pLayout = nullptr;
    DuiLib::RECT m_LayoutRect{};
    bool m_bClosed = false;
    // Messages being handled now; the object goes only when none is.
    int m_nHandling = 0;
    bool m_bGone = false;
};

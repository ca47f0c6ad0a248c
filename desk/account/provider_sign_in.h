#pragma once

// The sign-in through an outside provider (Sina Weibo, Tencent QQ): the
// sign-in window's provider pages, its registration page for an account no
// member is linked to yet, and the provider browsers. Start-up makes one
// for the whole run and hands it to each sign-in window it opens, which
// attaches to it; a sign-in window given none has provider buttons that do
// nothing.

#include <memory>

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/types.h"

class AccountArea;

enum class SignInProvider { kWeibo, kQq };

// What the provider pages use of the sign-in window.
class ProviderPageHost {
public:
    // The main window that the member signs in to; null once it has gone.
    virtual AccountArea* MainWindow() const = 0;
    virtual DuiLib::CPaintManagerUI& PageManager() = 0;
    virtual win::HWND PageWindow() const = 0;
    virtual win::HWND PageOwner() const = 0;
    // Shows that page alone (any of the window's pages) and sizes the window
    // to it, centred over its owner.
    virtual void ShowOnlyPage(DuiLib::CControlUI* page, int width, int height) = 0;
    virtual int HideAllTips() = 0;
    // The provider's error redirect: the inputs restored and the way back
    // from a provider page (a new sign-in window on the member page).
    virtual void LeaveProviderPage() = 0;

protected:
    ~ProviderPageHost() = default;
};

// One sign-in window's provider side; it goes with the window.
class ProviderPages {
public:
    virtual ~ProviderPages() = default;
    // The provider's button was clicked.
    virtual void Open(SignInProvider provider) = 0;
    // The provider messages (the pop-ups' and the registration page's);
    // false for any other message.
    virtual bool HandleMessage(win::UINT message) = 0;
    // Clicks and list choices of the registration page; false for others.
    virtual bool OnNotify(DuiLib::TNotifyUI& msg) = 0;
    // A provider page or the registration page is shown.
    virtual bool IsShown() const = 0;
    virtual void HideBrowsers() = 0;
    virtual void CloseBrowsers() = 0;
};

class ProviderSignIn {
public:
    virtual ~ProviderSignIn() = default;
    virtual std::unique_ptr<ProviderPages> Attach(ProviderPageHost& host) = 0;
};

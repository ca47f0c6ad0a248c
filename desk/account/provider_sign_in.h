#pragma once

// The sign-in through an outside provider (Sina Weibo, Tencent QQ), which
// the sign-in window's provider buttons start. Its code installs itself
// here; while none is installed the buttons do nothing.

#include "platform/win/ui/types.h"

enum class SignInProvider { kWeibo, kQq };

class ProviderSignIn {
public:
    virtual ~ProviderSignIn() = default;
    // The provider's button was clicked in the sign-in window.
    virtual void Start(win::HWND login_window, SignInProvider provider) = 0;
};

// Borrowed; installed at start-up and kept for the whole run (null: none).
void SetProviderSignIn(ProviderSignIn* provider);
ProviderSignIn* GetProviderSignIn();

#pragma once

// Drives the sign-in window in tests as a person would: opens it over an
// owner, finds, reads and clicks its controls, and types keys as the
// desktop sends them.

#include <memory>
#include <string>

#include "desk/account/login_wnd.h"
#include "desk/ui/mr_tooltip.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/ui/window.h"

class LoginDriver {
public:
    ~LoginDriver() { Close(); }

    // Creates the window of the main window `frame` (null: none) over the
    // owner, with the provider side given, and shows it, on its member page
    // unless told otherwise. False when it could not be made.
    bool Open(AccountArea* frame, win::HWND owner, bool member_page = true,
              ProviderSignIn* providers = nullptr) {
        window = std::make_unique<CLoginWnd>(frame, providers);
        if (window->Create(owner) != 1) {
            return false;
        }
        hwnd = window->GetHWND();
        if (member_page) {
            window->ShowMemberLoginPage();
        }
        window->ShowWindow(true, true);
        window_test::Settle(hwnd);
        return true;
    }

    void Close() {
        if (hwnd && win::IsWindow(hwnd)) {
            win::DestroyWindow(hwnd);
        }
        window.reset();
        hwnd = nullptr;
    }

    DuiLib::CControlUI* Find(const wchar_t* name) {
        return window->GetPaintManager()->FindControl(name);
    }
    std::wstring Text(const wchar_t* name) { return Find(name)->GetText().GetData(); }
    void Click(const wchar_t* name) { window_test::ClickControl(hwnd, Find(name)); }
    void Key(win::WPARAM key) { win::SendMessageW(hwnd, win::WM_KEYDOWN, key, 1); }

    // A letter's or digit's key going down (its virtual-key code: "c" is 67,
    // "v" 86), then its character.
    void Type(const std::wstring& text) {
        for (wchar_t c : text) {
            const bool letter = c >= L'a' && c <= L'z';
            if (letter || (c >= L'0' && c <= L'9')) {
                Key(letter ? c - L'a' + L'A' : c);
            }
            win::SendMessageW(hwnd, win::WM_CHAR, c, 1);
        }
    }
    void Type(const wchar_t* field, const std::wstring& text) {
        Click(field);
        Type(text);
    }

    DuiLib::CControlUI* Focus() { return window->GetPaintManager()->GetFocus(); }
    // The text of a tip while it is shown, else "".
    static std::wstring Shown(const CMrTooltip* tip) {
        return tip && tip->IsTipShown() ? tip->GetTipText() : L"";
    }
    std::wstring NameTip() { return Shown(window->NameTip()); }
    std::wstring PasswordTip() { return Shown(window->PasswordTip()); }

    std::unique_ptr<CLoginWnd> window;
    win::HWND hwnd = nullptr;
};

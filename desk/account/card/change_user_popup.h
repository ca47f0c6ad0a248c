#pragma once

// The change-user pop-up under the main window's switch button: one button
// signs in as somebody else, one logs out. Each asks the owner window with
// a posted message and hides the pop-up. Made once, then shown and hidden.

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class LoginChangeUser : public SkinWindow {
public:
    static constexpr int kWidth = 148;
    static constexpr int kHeight = 65;

    explicit LoginChangeUser(DuiLib::HWND owner) : m_Owner(owner) {}

    // Creates the pop-up's window, owned by the owner, hidden.
    DuiLib::HWND CreatePopup();
    void Show();
    void Hide();
    bool IsShown() const { return m_Shown; }

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"LoginChangeUserWnd"; }
    void OnClick(DuiLib::TNotifyUI& msg) override;

protected:
    DuiLib::CDuiString GetSkinFile() override { return L"LoginChangeUser.xml"; }
    DuiLib::LRESULT OnMouseHover(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    DuiLib::HWND m_Owner;
    bool m_Shown = false;
};

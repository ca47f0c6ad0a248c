#pragma once

// What the sign-up and recovery windows share: a 540 x 344 pop-up under the
// main window's overlay, centred over it, that becomes the account window
// on show; closing only through their own buttons while nobody is signed in
// (the desktop's close, Alt+F4 and Esc leave it open); tips with a warning
// or tick icon beside the fields; requests whose answers come back on the
// window's thread; and no context menu.

#include <string>

#include "desk/account/main_window_link.h"
#include "desk/account/register/account_jobs.h"
#include "desk/account/register/account_requests.h"
#include "desk/ui/mr_tooltip.h"
#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

class AccountWindow : public SkinWindow {
public:
    ~AccountWindow() override;

    DuiLib::LPCTSTR GetWindowClassName() const override { return m_ClassName; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;
    // The object stays with whoever made it; the window is forgotten as the
    // account window on show.
    void OnFinalMessage(DuiLib::HWND hwnd) override;

    // The window under its owner, centred over it.
    DuiLib::HWND Create(DuiLib::HWND owner);
    // Closes the window for good with the code.
    virtual void CloseDialog(DuiLib::UINT code);

    // Requests whose answers have not been taken yet.
    size_t PendingRequests() const { return m_Jobs.Pending(); }
    // The secrets this window made that are still held.
    int SecretsAlive() const { return m_Secrets.Alive(); }

protected:
    // The window of the main window `frame` (null: none); its class, title
    // and skin file; the icons' place in their controls ("dest='...'").
    AccountWindow(AccountArea* frame, const wchar_t* class_name, const wchar_t* title,
                  const wchar_t* skin, const wchar_t* icon_place);

    DuiLib::CDuiString GetSkinFile() override { return m_Skin; }
    // A key press before the kit has it; true when the window took it.
    virtual bool OnKey(DuiLib::WPARAM key, DuiLib::LRESULT* result) = 0;

    // The tips, as child windows of this window, hidden.
    void CreateTips(CMrTooltip* tips, int count);
    // Shows the tip above the anchor; `warn` also puts the warning icon
    // into the anchor.
    void ShowTip(CMrTooltip& tip, const std::wstring& text, DuiLib::CControlUI* anchor, bool warn);
    void ShowWarning(DuiLib::CControlUI* icon) { SetIcon(icon, m_WarningIcon); }
    void ShowTick(DuiLib::CControlUI* icon) { SetIcon(icon, m_TickIcon); }
    static void SetIcon(DuiLib::CControlUI* icon, const std::wstring& picture);
    // Focuses the edit with the caret after its text.
    static void FocusAtEnd(DuiLib::CControlUI* edit);
    static void LimitEdit(DuiLib::CControlUI* edit, size_t chars);
    static std::wstring TextOf(const DuiLib::CControlUI* control);
    // Asks the main window for the sign-in window (on the page) and closes.
    void AskForSignInWindow(DuiLib::LPARAM page);
    // The password fields, which refuse Ctrl+C and Ctrl+V.
    void SetPasswordEdits(DuiLib::CControlUI* first, DuiLib::CControlUI* second);
    // Key presses reach the window's filters first, also from the desktop's
    // editors: Ctrl+C and Ctrl+V in a password field stop there.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;

    const MainWindowLink m_Main;
    Secrets m_Secrets;
    AccountJobs m_Jobs;
    bool m_Closing = false;

private:
    DuiLib::CControlUI* m_pPasswordEdits[2] = {};
    const wchar_t* m_ClassName;
    const wchar_t* m_Title;
    const wchar_t* m_Skin;
    std::wstring m_WarningIcon;
    std::wstring m_TickIcon;
};

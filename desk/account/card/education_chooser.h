#pragma once

// The school-level chooser under the main window's level button: senior
// ("ButtonHighSchool") or junior ("ButtonJuniorHighSchool"). It opens with
// the saved level selected; a click posts WM_MRDK_EDUCATION_CHOSEN (2
// senior, 1 junior) to the owner and hides the chooser, which also hides
// when it loses the activation. Made once, then shown and hidden.

#include "desk/ui/skin_window.h"
#include "platform/duilib/ui_lib.h"

// The last school level of the session file ([UserInfo] UserlastEducation):
// 2 when the file or the value is missing, else what the file holds.
int ReadLastEducation();
// Writes the level there, the file made owner-only first; false when the
// file cannot be prepared or written.
bool SaveLastEducation(int level);

class CChangeEducation : public SkinWindow {
public:
    static constexpr int kWidth = 107;
    static constexpr int kHeight = 74;

    explicit CChangeEducation(DuiLib::HWND owner) : m_Owner(owner) {}

    // Creates the chooser's window, owned by the owner, hidden.
    DuiLib::HWND CreateChooser();
    // Places the chooser's top-left corner at (x - 27, y + 20) of the point
    // (screen coordinates), shows it and selects the saved level.
    void ShowAt(DuiLib::POINT at);

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"ChangeEducationWnd"; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;

    void OnHighSchoolClick(DuiLib::TNotifyUI& msg);
    void OnJuniorHighSchoolClick(DuiLib::TNotifyUI& msg);

    DUI_DECLARE_MESSAGE_MAP()

protected:
    DuiLib::CDuiString GetSkinFile() override { return L"ChangeEducationTip.xml"; }
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 DuiLib::BOOL& bHandled) override;

private:
    void Choose(int level);
    void Select(const wchar_t* name, bool selected);

    DuiLib::HWND m_Owner;
};

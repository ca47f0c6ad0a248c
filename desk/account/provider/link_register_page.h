#pragma once

// The sign-in window's registration page ("LoginSetUserType.xml") for a
// provider account that no member is linked to yet: a student picks a
// grade, a teacher a school stage and then a subject; "ThirdLoginBtn" asks
// for the linked member. A missing choice shows its tip and nothing is sent.

#include <array>

#include "desk/account/provider/provider_profile.h"
#include "desk/account/register/register_form.h"
#include "desk/ui/mr_tooltip.h"
#include "platform/duilib/ui_lib.h"

class LinkRegisterPage {
public:
    // Builds the page into the window's root, hidden, and fills its lists.
    void Build(DuiLib::CPaintManagerUI& manager, DuiLib::HWND window);
    DuiLib::CControlUI* Page() const { return m_pPage; }

    // The page's clicks and list choices; false for any other notification.
    // A click on "ThirdLoginBtn" with every choice made fills `choice` and
    // sets `submit`.
    bool OnNotify(DuiLib::TNotifyUI& msg, provider::LinkChoice& choice, bool& submit);

    // Fills one list (the subjects: those of the chosen stage), its label
    // showing the placeholder until a choice is made.
    void FillLevelCombo(LevelList list);
    // The list's placeholder alone in its combo and label.
    void ResetLevelCombo(LevelList list);
    int UserType() const { return m_UserType; }
    // The text of a tip while it is shown, else "" (0 grade, 1 stage, 2 subject).
    std::wstring ShownTip(int which) const;

private:
    enum Tip { kGradeTip, kStageTip, kSubjectTip, kTipCount };
    struct LevelCombo {
        DuiLib::CComboUI* combo;
        DuiLib::CControlUI* label;
        Tip tip;
    };
    LevelCombo ComboOf(LevelList list) const;
    void ChooseUserType(int type);
    void OnItemSelect(DuiLib::CControlUI* sender);
    bool Choice(provider::LinkChoice& choice);
    void ShowTip(Tip tip, DuiLib::CControlUI* over, const wchar_t* text);
    void HideTip(Tip tip);

    DuiLib::HWND m_hWnd = nullptr;
    DuiLib::CControlUI* m_pPage = nullptr;
    DuiLib::CControlUI* m_pStudent = nullptr;
    DuiLib::CControlUI* m_pTeacher = nullptr;
    DuiLib::CComboUI* m_pGrade = nullptr;
    DuiLib::CComboUI* m_pStage = nullptr;
    DuiLib::CComboUI* m_pSubject = nullptr;
    DuiLib::CControlUI* m_pGradeLabel = nullptr;
    DuiLib::CControlUI* m_pStageLabel = nullptr;
    DuiLib::CControlUI* m_pSubjectLabel = nullptr;
    std::array<CMrTooltip, kTipCount> m_Tips;
    int m_UserType = 1;
};

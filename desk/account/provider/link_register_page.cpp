/*
 * Drives the page where a member who signs in through a provider picks student or teacher, then a
 * grade or a school stage and subject, before registering. Build adds the page from its layout
 * file, finds its controls, creates one tooltip per tip slot and fills all three lists. OnNotify
 * then sends list selections to OnItemSelect, the student and teacher checks to ChooseUserType,
 * and the submit button to Choice. Choice fills a LinkChoice or shows the tip over the first list
 * still unchosen. The subject list depends on the stage: it stays disabled until a stage is picked
 * and is then refilled for it.
 */
#include "desk/account/provider/link_register_page.h"

#include <iterator>

#include "common/sysutil/text_conversion.h"
#include "desk/account/register/register_form.h"
#include "desk/core/user/subjects.h"
#include "desk/ui/find_controls.h"
#include "platform/win/ui/window.h"

using namespace DuiLib;

namespace {

// Background of the subject label while its list is disabled (kSubjectOff) and once a stage
// enables it (kSubjectOn).
constexpr DWORD kSubjectOff = 0xFFD8D8D8;
constexpr DWORD kSubjectOn = 0xFFFFFFFF;
// The drop-downs are this much higher than their rows.
constexpr int kDropMargin = 3;

// Null when the control is missing or is not a combo.
CComboUI* AsCombo(CControlUI* control) {
    return control ? static_cast<CComboUI*>(control->GetInterface(L"Combo")) : nullptr;
}

void Show(std::initializer_list<CControlUI*> controls, bool visible) {
    for (CControlUI* control : controls) {
        if (control) {
            control->SetVisible(visible);
        }
    }
}

}  // namespace

void LinkRegisterPage::Build(CPaintManagerUI& manager, HWND window) {
    m_hWnd = window;
    if (auto* root = dynamic_cast<CContainerUI*>(manager.FindControl(L"VerticalLayout_Root"))) {
        CDialogBuilder builder;
        if (CControlUI* page =
                builder.Create(L"LoginSetUserType.xml", nullptr, nullptr, &manager)) {
            root->Add(page);
            // Added hidden; the window decides when it shows.
            page->SetVisible(false);
        }
    }
    CControlUI* grade = nullptr;
    CControlUI* stage = nullptr;
    CControlUI* subject = nullptr;
    FindControls(manager, {{L"ThirdRegisterLoginLayout", &m_pPage},
                           {L"checkStudent", &m_pStudent},
                           {L"checkTeacher", &m_pTeacher},
                           {L"ComboxThirdUserType", &grade},
                           {L"ComboxThirdSubject1", &stage},
                           {L"ComboxThirdSubject2", &subject},
                           {L"TextThirdGrade", &m_pGradeLabel},
                           {L"TextThirdSubject1", &m_pStageLabel},
                           {L"TextThirdSubject2", &m_pSubjectLabel}});
    m_pGrade = AsCombo(grade);
    m_pStage = AsCombo(stage);
    m_pSubject = AsCombo(subject);
    for (CControlUI* label : {m_pGradeLabel, m_pStageLabel, m_pSubjectLabel}) {
        if (label) {
            label->SetMouseEnabled(false);  // a click goes to the combo below
        }
    }
    if (m_pSubject) {
        // Disabled until a stage is chosen, because its entries depend on the stage.
        m_pSubject->SetEnabled(false);
    }
    // Each tip is a child window of the dialog, created hidden, one per tip slot.
    for (CMrTooltip& tip : m_Tips) {
        tip.Create(window, L"mrTooltip", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 0,
                   0, 0, 253, 42);
        tip.ShowWindow(false, true);
    }
    FillLevelCombo(LevelList::kGrades);
    FillLevelCombo(LevelList::kStages);
    FillLevelCombo(LevelList::kSubjects);
}

LinkRegisterPage::LevelCombo LinkRegisterPage::ComboOf(LevelList list) const {
    switch (list) {
        case LevelList::kGrades:
            return {m_pGrade, m_pGradeLabel, kGradeTip};
        case LevelList::kStages:
            return {m_pStage, m_pStageLabel, kStageTip};
        case LevelList::kSubjects:
            break;
    }
    // kSubjects breaks out of the switch to reach this return, as does any value outside the
    // three.
    return {m_pSubject, m_pSubjectLabel, kSubjectTip};
}

// A filled list still shows its placeholder until a choice is made.
void LinkRegisterPage::FillLevelCombo(LevelList list) {
    const LevelCombo target = ComboOf(list);
    if (!target.combo) {
        return;
    }
    // Stage index 0, no stage chosen yet (-1), or no stage combo all select the junior entries;
    // stage index 1 or higher selects the others.
    const bool junior = !m_pStage || m_pStage->GetCurSel() <= 0;
    const ComboList entries = LevelComboList(list, junior);
    ResetComboList(target.combo, target.label, entries);
    FillComboList(target.combo, entries, kDropMargin, false);
    // A refilled list waits for a new choice, so its tip no longer applies.
    HideTip(target.tip);
}

void LinkRegisterPage::ResetLevelCombo(LevelList list) {
    const LevelCombo target = ComboOf(list);
    if (target.combo) {
        // Resets to the non-junior entries without filling the drop-down; used for the lists the
        // chosen type hides.
        ResetComboList(target.combo, target.label, LevelComboList(list, false));
    }
}

void LinkRegisterPage::ChooseUserType(int type) {
    // Clicking the type already chosen changes nothing and keeps the lists' choices.
    if (type == m_UserType) {
        return;
    }
    m_UserType = type;
    const bool student = type == 1;
    if (student) {
        ResetLevelCombo(LevelList::kStages);
        ResetLevelCombo(LevelList::kSubjects);
        FillLevelCombo(LevelList::kGrades);
    } else {
        FillLevelCombo(LevelList::kStages);
        FillLevelCombo(LevelList::kSubjects);
        ResetLevelCombo(LevelList::kGrades);
    }
    Show({m_pGrade, m_pGradeLabel}, student);
    Show({m_pStage, m_pStageLabel, m_pSubject, m_pSubjectLabel}, !student);
    // After every type change the subject list is disabled until a stage is picked again.
    if (m_pSubject) {
        m_pSubject->SetEnabled(false);
    }
    if (m_pSubjectLabel) {
        m_pSubjectLabel->SetBkColor(kSubjectOff);
    }
    // Every tip is hidden, since the lists they pointed at were reset or hidden.
    for (int tip = 0; tip < kTipCount; ++tip) {
        HideTip(static_cast<Tip>(tip));
    }
}

void LinkRegisterPage::OnItemSelect(CControlUI* sender) {
    if (sender == m_pGrade && m_pGradeLabel) {
        m_pGradeLabel->SetText(m_pGrade->GetText().c_str());
        HideTip(kGradeTip);
    } else if (sender == m_pStage) {
        if (m_pStageLabel) {
            m_pStageLabel->SetText(m_pStage->GetText().c_str());
        }
        if (m_pSubject) {
            m_pSubject->SetEnabled(true);
        }
        FillLevelCombo(LevelList::kSubjects);
        if (m_pSubjectLabel) {
            m_pSubjectLabel->SetBkColor(kSubjectOn);
        }
        HideTip(kStageTip);
    } else if (sender == m_pSubject && m_pSubjectLabel) {
        m_pSubjectLabel->SetText(m_pSubject->GetText().c_str());
        HideTip(kSubjectTip);
    }
}

// A list still showing its placeholder has no choice.
bool LinkRegisterPage::Choice(provider::LinkChoice& choice) {
    auto chosen = [](CComboUI* combo, int count) {
        const int index = combo ? combo->GetCurSel() : -1;
        // Gives the selected index only when the combo has exactly `count` entries and a
        // selection, otherwise -1; a list holding any other number of entries, such as one still
        // showing its placeholder, counts as unchosen.
        return combo && combo->GetCount() == count && index >= 0 ? index : -1;
    };
    // Reset first so that a failed check leaves no earlier grade or subject behind.
    choice = provider::LinkChoice();
    choice.user_type = m_UserType;
    if (m_UserType == 1) {
        const int grade = chosen(m_pGrade, static_cast<int>(std::size(kGrades)));
        if (grade < 0) {
            ShowTip(kGradeTip, m_pGrade, kGradeTooltip);
            return false;
        }
        choice.grade = GradeCode(grade);
        return true;
    }
    const int stage = chosen(m_pStage, static_cast<int>(std::size(kStages)));
    if (stage < 0) {
        ShowTip(kStageTip, m_pStage, kStageTooltip);
        return false;
    }
    const bool junior = stage == 0;
    // The junior stage (index 0) expects 10 subjects, read from g_SubjectTable10; every other
    // stage expects 9, read from g_SubjectTable9.
    const int subject = chosen(m_pSubject, junior ? 10 : 9);
    if (subject < 0) {
        ShowTip(kSubjectTip, m_pSubject, kSubjectTooltip);
        return false;
    }
    // Education is the stage index plus one: stage 0 gives 1, stage 2 gives 3.
    choice.education = stage + 1;
    choice.subject =
        WideToUtf8(junior ? g_SubjectTable10[subject].code : g_SubjectTable9[subject].code);
    return true;
}

bool LinkRegisterPage::OnNotify(TNotifyUI& msg, provider::LinkChoice& choice, bool& submit) {
    // submit turns true only when the submit button is clicked and Choice succeeds; the return
    // value says whether the message was handled.
    submit = false;
    if (!msg.pSender) {
        return false;
    }
    if (msg.sType == DUI_MSGTYPE_ITEMSELECT &&
        (msg.pSender == m_pGrade || msg.pSender == m_pStage || msg.pSender == m_pSubject)) {
        OnItemSelect(msg.pSender);
        return true;
    }
    if (msg.sType != DUI_MSGTYPE_CLICK) {
        return false;
    }
    const CDuiString name = msg.pSender->GetName();
    if (name == L"checkStudent" || name == L"checkTeacher") {
        ChooseUserType(name == L"checkStudent" ? 1 : 2);
        return true;
    }
    if (name == L"ThirdLoginBtn") {
        submit = Choice(choice);
        return true;
    }
    return false;
}

void LinkRegisterPage::ShowTip(Tip tip, CControlUI* over, const wchar_t* text) {
    if (!over) {
        return;
    }
    m_Tips[tip].SetTip(text, over->GetPos());
    // Pending painting is done before the tip shows.
    win::UpdateWindow(m_hWnd);
    m_Tips[tip].ShowTip(true);
}

void LinkRegisterPage::HideTip(Tip tip) {
    // A tip whose window was never created is skipped.
    if (m_Tips[tip].GetHWND()) {
        m_Tips[tip].ShowTip(false);
    }
}

std::wstring LinkRegisterPage::ShownTip(int which) const {
    // Empty for an index outside the tip slots or for a hidden tip.
    if (which < 0 || which >= kTipCount || !m_Tips[which].IsTipShown()) {
        return std::wstring();
    }
    return m_Tips[which].GetTipText();
}

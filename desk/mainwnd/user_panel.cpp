// The signed-in user panel of the main window: its panels shown and hidden,
// the texts the personal centre changes, and the member's record behind
// them. What the panel shows of a whole record, and the member's picture,
// are the user panel's own (the UserPanel collaborator).

#include "common/sysutil/text_conversion.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"

namespace {

// The control's text and tooltip; a control the skin lacks is skipped.
void SetLabel(DuiLib::CPaintManagerUI& manager, const wchar_t* name, const std::wstring& text) {
    if (DuiLib::CControlUI* control = manager.FindControl(name)) {
        control->SetText(text.c_str());
        control->SetToolTip(text.c_str());
    }
}

}  // namespace

void MainFrame::FillUserPanel(UserRecord user) {
    if (UserPanel* panel = m_Parts.panel) {
        panel->Fill(*this, user);
    }
}

void MainFrame::ShowLoginPanel() {
    if (DuiLib::CControlUI* login = m_PaintManager.FindControl(L"VerticalLayoutLogin")) {
        login->SetVisible(true);
        login->SetBkImage(L"");
    }
    if (DuiLib::CControlUI* logout = m_PaintManager.FindControl(L"VerticalLayoutLogOut")) {
        logout->SetVisible(false);
    }
    if (DuiLib::CControlUI* school = m_PaintManager.FindControl(L"LoginSchoolLabel")) {
        school->SetFocus();
    }
}

void MainFrame::ShowSignedOutPanel() {
    for (const wchar_t* name : {L"ChangeCount", L"LoginSchoolLabel", L"loginGradeLabel",
                                L"loginTeacherSchool", L"loginKeMu"}) {
        SetLabel(m_PaintManager, name, L"");
    }
    ShowDefaultUserPicture();
    if (DuiLib::CControlUI* login = m_PaintManager.FindControl(L"VerticalLayoutLogin")) {
        login->SetVisible(false);
    }
    if (DuiLib::CControlUI* logout = m_PaintManager.FindControl(L"VerticalLayoutLogOut")) {
        logout->SetVisible(true);
    }
}

void MainFrame::ShowDefaultUserPicture() {
    if (auto* picture =
            static_cast<DuiLib::CButtonUI*>(m_PaintManager.FindControl(L"ButtonLoginPic"))) {
        picture->SetNormalImage(L"mainWnd/default_user_picture.png");
    }
}

void MainFrame::UpdateUserPicture(const std::wstring& url) {
    if (UserPanel* panel = m_Parts.panel) {
        panel->UpdatePicture(*this, url);
    }
}

void MainFrame::SetUserSchoolGrade(const std::wstring& school, const std::wstring& grade) {
    SetLabel(m_PaintManager, L"LoginSchoolLabel", school + L" ");
    SetLabel(m_PaintManager, L"loginGradeLabel", grade + L"年级");
    UserRecord user = m_Account.User();
    user.school = WideToUtf8(school);
    user.grade = WideToUtf8(grade);
    m_Account.EditRecord(user);
}

void MainFrame::SetTeacherSchoolSubject(const std::wstring& school, const std::wstring& subjects) {
    SetLabel(m_PaintManager, L"loginTeacherSchool", school + L" ");
    SetLabel(m_PaintManager, L"loginKeMu", subjects + L" ");
    UserRecord user = m_Account.User();
    user.school = WideToUtf8(school);
    user.subject = WideToUtf8(subjects);
    m_Account.EditRecord(user);
}

void MainFrame::SetChangeCount(const std::wstring& text) {
    SetLabel(m_PaintManager, L"ChangeCount", text + L" ");
    UserRecord user = m_Account.User();
    user.nickname = WideToUtf8(text);
    m_Account.EditRecord(user);
}

void MainFrame::SetUserPhone(const std::string& phone) {
    UserRecord user = m_Account.User();
    user.phone = phone;
    m_Account.EditRecord(user);
}

void MainFrame::SetUserExtra(const std::string& extra) {
    UserRecord user = m_Account.User();
    user.extra = extra;
    m_Account.EditRecord(user);
}

bool MainFrame::MemberPicturePlace(win::RECT& place) {
    DuiLib::CControlUI* picture = m_PaintManager.FindControl(L"ButtonLoginPic");
    if (!picture) {
        return false;
    }
    const DuiLib::RECT pos = picture->GetPos();
    place = win::RECT{pos.left, pos.top, pos.right, pos.bottom};
    return true;
}

void MainFrame::ShowSchoolLevel(int level) {
    const bool senior = level == 2;
    if (DuiLib::CControlUI* button = m_PaintManager.FindControl(L"educationSelbtn")) {
        button->SetText(senior ? L"高中版" : L"初中版");
    }
    // The junior level has no home, question-picking or famous-school
    // sections: the code-search tab moves up beside the famous-teacher one.
    if (DuiLib::CControlUI* znjf = m_PaintManager.FindControl(L"znjf")) {
        znjf->SetFixedXY(senior ? 349 : 91, 4);
    }
    for (const wchar_t* name : {L"sy", L"tx", L"mxhj"}) {
        if (DuiLib::CControlUI* tab = m_PaintManager.FindControl(name)) {
            tab->SetVisible(senior);
        }
    }
}

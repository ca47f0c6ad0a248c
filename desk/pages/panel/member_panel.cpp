/*
 * Shows and fills the caption's member area from the main window's session and from the personal
 * centre's "upgrzxinfo" message. The free functions switch the signed-in and signed-out areas by
 * control name and skip any control the skin lacks. MemberPanel ties them together: a session
 * change picks which area shows, and a profile change updates the labels and writes the edited
 * record back to the session.
 */
#include "desk/pages/panel/member_panel.h"

#include "common/sysutil/text_conversion.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/user_panel_role.h"

namespace {

// The control's text and tooltip; a control the skin lacks is skipped.
void SetLabel(MainWindowHost& window, const wchar_t* name, const std::wstring& text) {
    if (DuiLib::CControlUI* control = window.MemberArea().Find(name)) {
        control->SetText(text.c_str());
        control->SetToolTip(text.c_str());
    }
}

void SetVisible(MainWindowHost& window, const wchar_t* name, bool visible) {
    if (DuiLib::CControlUI* control = window.MemberArea().Find(name)) {
        control->SetVisible(visible);
    }
}

// The member area's controls by state: shown while signed out, shown while
// signed in, and a teacher's school controls.
constexpr const wchar_t* kSignedOutControls[] = {
    L"loginBtn",     L"registerText", L"registerBtn", L"beforeLoginControl",
    L"favouriteBtn", L"accountBtn",   L"serviceBtn",
};
// Hidden by ShowSignedOutControls, along with the teacher's school controls below.
constexpr const wchar_t* kSignedInControls[] = {
    L"userPictureControl",
    L"userAccount",
    L"static_school",
    L"static_gradeOrSubContent",
    L"logoutBtn",
    L"login_favouriteBtn",
    L"login_PersonalInfoBtn",
    L"login_accountBtn",
    L"login_serviceBtn",
    L"static_grade",
};
constexpr const wchar_t* kTeacherSchoolControls[] = {
    L"schoolInfoComBtn",
    L"static_schoolContent",
};

}  // namespace

// Each list is walked in full, so the result does not depend on what showed before.
void ShowSignedOutControls(MainWindowHost& window) {
    for (const wchar_t* name : kSignedOutControls) {
        SetVisible(window, name, true);
    }
    for (const wchar_t* name : kSignedInControls) {
        SetVisible(window, name, false);
    }
    for (const wchar_t* name : kTeacherSchoolControls) {
        SetVisible(window, name, false);
    }
}

// The login area's background image is cleared when it is shown, and focus goes to the school
// label if the skin has one.
void ShowLoginPanel(MainWindowHost& window) {
    const ControlRegion area = window.MemberArea();
    if (DuiLib::CControlUI* login = area.Find(L"VerticalLayoutLogin")) {
        login->SetVisible(true);
        login->SetBkImage(L"");
    }
    SetVisible(window, L"VerticalLayoutLogOut", false);
    if (DuiLib::CControlUI* school = area.Find(L"LoginSchoolLabel")) {
        school->SetFocus();
    }
}

// Blanks both text and tooltip of each member label, then puts back the default picture before
// swapping the two areas.
void ShowSignedOutPanel(MainWindowHost& window) {
    for (const wchar_t* name : {L"ChangeCount", L"LoginSchoolLabel", L"loginGradeLabel",
                                L"loginTeacherSchool", L"loginKeMu"}) {
        SetLabel(window, name, L"");
    }
    ShowDefaultUserPicture(window);
    SetVisible(window, L"VerticalLayoutLogin", false);
    SetVisible(window, L"VerticalLayoutLogOut", true);
}

void ShowDefaultUserPicture(MainWindowHost& window) {
    if (auto* picture =
            dynamic_cast<DuiLib::CButtonUI*>(window.MemberArea().Find(L"ButtonLoginPic"))) {
        picture->SetNormalImage(L"mainWnd/default_user_picture.png");
    }
}

// The subscription lives in m_SessionWatch, so the panel keeps listening for as long as it exists.
// The "|iss" row takes an int and two strings and passes them on as selector, first and second.
MemberPanel::MemberPanel(MessageRoutes& routes, MainWindowHost& window, UserPanel& display)
    : m_Window(window), m_Display(display) {
    // The panel is a view of the member.
    m_SessionWatch = window.Account().Listen(
        SessionStage::kViews, [this](SessionChange change) { OnSessionChange(change); });
    routes.AddPageRows([this](PageMessageTable& rows) {
        rows.Add("upgrzxinfo", "|iss", [this](const PageMessage& page) {
            OnProfileChange(page_values::Int(page, 0), page_values::Wide(page, 1),
                            page_values::Wide(page, 2));
            return false;
        });
    });
}

void MemberPanel::OnSessionChange(SessionChange change) {
    // The window reference may have gone; every change is then ignored.
    MainWindowHost* window = m_Window.Get();
    if (!window) {
        return;
    }
    const Session& session = window->Account();
    switch (change) {
        case SessionChange::kSignedIn:
            // The texts are filled before the login area is shown, so it appears already filled.
            m_Display.FillUserPanel(*window, session.User());
            ShowLoginPanel(*window);
            break;
        case SessionChange::kSignedOut:
        case SessionChange::kPageSignInFailed:
            // Shows the signed-out area only if the session is no longer signed in, so a failed
            // page sign-in during a live sign-in leaves the panel alone.
            if (!session.IsSignedIn()) {
                ShowSignedOutPanel(*window);
            }
            break;
        default:
            break;
    }
}

void MemberPanel::OnProfileChange(int selector, const std::wstring& first,
                                  const std::wstring& second) {
    MainWindowHost* window = m_Window.Get();
    if (!window) {
        return;
    }
    Session& session = window->Account();
    // Works on a copy of the record; the session sees the change only through the EditRecord call
    // at the end.
    UserRecord user = session.User();
    switch (selector) {
        case 0:
            // The picture goes to the display only and returns early, so the record is neither
            // changed nor written back.
            m_Display.UpdateUserPicture(*window, first);
            return;
        case 1:
            SetUserSchoolGrade(*window, first, second);
            user.school = WideToUtf8(first);
            user.grade = WideToUtf8(second);
            break;
        case 2:
            SetTeacherSchoolSubject(*window, first, second);
            user.school = WideToUtf8(first);
            user.subject = WideToUtf8(second);
            break;
        case 3:
            SetChangeCount(*window, first);
            user.nickname = WideToUtf8(first);
            break;
        // The phone and extra text change only the record; no label shows them.
        case 4:
            user.phone = WideToUtf8(first);
            break;
        case 5:
            user.extra = WideToUtf8(first);
            break;
        default:
            // An unknown selector returns before EditRecord, so the session gets no write.
            return;
    }
    session.EditRecord(user);
}

// The personal centre's texts: a grade has no blank after it, unlike a
// sign-in's.
void MemberPanel::SetUserSchoolGrade(MainWindowHost& window, const std::wstring& school,
                                     const std::wstring& grade) {
    SetLabel(window, L"LoginSchoolLabel", school + L" ");
    // For example "高三" becomes "高三年级" with no trailing blank, unlike MakePanelTexts' "高三年级 ".
    SetLabel(window, L"loginGradeLabel", grade + L"年级");
}

void MemberPanel::SetTeacherSchoolSubject(MainWindowHost& window, const std::wstring& school,
                                          const std::wstring& subjects) {
    SetLabel(window, L"loginTeacherSchool", school + L" ");
    // The subjects are shown as given; no code-to-name lookup is done here.
    SetLabel(window, L"loginKeMu", subjects + L" ");
}

void MemberPanel::SetChangeCount(MainWindowHost& window, const std::wstring& text) {
    SetLabel(window, L"ChangeCount", text + L" ");
}

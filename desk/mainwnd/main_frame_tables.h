#pragma once

// The account panel's control names, by state: shown while signed out,
// shown while signed in, and a teacher's school controls.
inline constexpr const wchar_t* kSignedOutControls[7] = {
    L"loginBtn",     L"registerText", L"registerBtn", L"beforeLoginControl",
    L"favouriteBtn", L"accountBtn",   L"serviceBtn",
};
inline constexpr const wchar_t* kSignedInControls[10] = {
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
inline constexpr const wchar_t* kTeacherSchoolControls[2] = {
    L"schoolInfoComBtn",
    L"static_schoolContent",
};

/*
 * Builds the signed-in panel's label texts from a user record. Each PanelLabel carries a text and
 * a tooltip, each with a present flag. Students get a grade label and teachers get a subject and a
 * teacher school, with prompts where a field is empty.
 */
#include "desk/pages/panel/user_panel_texts.h"

#include "common/sysutil/text_conversion.h"
#include "desk/core/user/subjects.h"

namespace {

constexpr wchar_t kIncomplete[] = L"-请完善信息";

PanelLabel Both(const std::wstring& text, const std::wstring& tooltip) {
    return PanelLabel{true, text, true, tooltip};
}

PanelLabel Same(const std::wstring& text) {
    return Both(text, text);
}

PanelLabel Nickname(const UserRecord& user) {
    if (!user.nickname.empty()) {
        return Same(Utf8ToWide(user.nickname) + L" ");
    }
    // A login starting with '#' is never shown; the member is asked for a nickname instead.
    if (!user.loginName.empty() && user.loginName[0] == '#') {
        return Both(kIncomplete, L"请完善昵称信息");
    }
    // With no login name, only the tooltip is set.
    if (user.loginName.empty()) {
        return PanelLabel{false, L"", true, kIncomplete};
    }
    const std::wstring name = Utf8ToWide(user.loginName);
    return Both(name + L" ", name);
}

PanelLabel School(const UserRecord& user) {
    if (user.school.empty()) {
        return Both(L"学校未知", L"还未填写学校信息");
    }
    return Same(Utf8ToWide(user.school) + L" ");
}

}  // namespace

PanelTexts MakePanelTexts(const UserRecord& user) {
    PanelTexts texts;
    // Only type 1 is a student; every other type takes the teacher path.
    texts.student = user.type == 1;
    texts.nickname = Nickname(user);
    texts.school = School(user);
    if (texts.student) {
        texts.grade =
            user.grade.empty() ? Same(kIncomplete) : Same(Utf8ToWide(user.grade) + L"年级 ");
        return texts;
    }
    texts.subject = user.subject.empty() ? Both(kIncomplete, L"还未填写科目信息")
                                         : Same(SubjectCodeToName(Utf8ToWide(user.subject)));
    // Copies the school label, so both school labels always match.
    texts.teacher_school = texts.school;
    return texts;
}

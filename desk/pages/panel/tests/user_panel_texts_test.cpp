/*
 * Checks MakePanelTexts case by case: how the nickname label falls back to the login name, and how
 * students and teachers fill different labels. A Member helper builds a record with only the
 * fields under test, and ExpectLabel compares each half of a label.
 */
#include "desk/pages/panel/user_panel_texts.h"

#include <gtest/gtest.h>

namespace {

// mid is always 1 here; only the type and the text fields vary between cases.
UserRecord Member(int type, const char* nickname, const char* login, const char* school,
                  const char* grade, const char* subject) {
    UserRecord user;
    user.mid = 1;
    user.type = type;
    user.nickname = nickname;
    user.loginName = login;
    user.school = school;
    user.grade = grade;
    user.subject = subject;
    return user;
}

// A null expectation means that half of the label must be flagged absent, and its string is not
// compared.
void ExpectLabel(const PanelLabel& label, const wchar_t* text, const wchar_t* tooltip) {
    EXPECT_EQ(label.has_text, text != nullptr);
    if (text) {
        EXPECT_EQ(label.text, text);
    }
    EXPECT_EQ(label.has_tooltip, tooltip != nullptr);
    if (tooltip) {
        EXPECT_EQ(label.tooltip, tooltip);
    }
}

TEST(UserPanelTextsTest, TheNicknameOrWhatStandsForIt) {
    struct Case {
        const char* nickname;
        const char* login;
        const wchar_t* text;
        const wchar_t* tooltip;
    };
    // The "#qq_1234" case takes the prompt as its text with a nickname-specific tooltip. With no
    // login the label has no text and only a tooltip, and a plain login shows with a trailing
    // blank while its tooltip does not.
    const Case cases[] = {
        {"小明", "student_01", L"小明 ", L"小明 "},
        {"", "#qq_1234", L"-请完善信息", L"请完善昵称信息"},
        {"", "", nullptr, L"-请完善信息"},
        {"", "student_01", L"student_01 ", L"student_01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        ExpectLabel(MakePanelTexts(Member(1, c.nickname, c.login, "", "", "")).nickname, c.text,
                    c.tooltip);
    }
}

TEST(UserPanelTextsTest, StudentsShowTheirGradeTeachersTheirSubjectAndSchool) {
    PanelTexts student = MakePanelTexts(Member(1, "a", "a", "一中", "高二", "SX"));
    EXPECT_TRUE(student.student);
    ExpectLabel(student.grade, L"高二年级 ", L"高二年级 ");
    ExpectLabel(student.school, L"一中 ", L"一中 ");
    ExpectLabel(student.subject, nullptr, nullptr);
    // An empty grade takes the bare prompt, with no "年级" added.
    ExpectLabel(MakePanelTexts(Member(1, "a", "a", "", "", "")).grade, L"-请完善信息",
                L"-请完善信息");

    struct Case {
        const char* subject;
        const wchar_t* text;
        const wchar_t* tooltip;
    };
    // Only a known code or name maps to a subject name; an unknown subject such as "音乐" gets the
    // no-subject text, and an empty one gets the prompt.
    const Case cases[] = {
        {"SX", L"数学", L"数学"},
        {"政治", L"政治", L"政治"},
        {"SP", L"思想品德", L"思想品德"},  // the junior table only
        {"音乐", L"暂无科目信息", L"暂无科目信息"},
        {"", L"-请完善信息", L"还未填写科目信息"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        PanelTexts teacher = MakePanelTexts(Member(2, "b", "b", "", "", c.subject));
        EXPECT_FALSE(teacher.student);
        ExpectLabel(teacher.subject, c.text, c.tooltip);
        // With an empty school, the teacher's two school labels both take the unknown-school text,
        // and grade stays unset.
        ExpectLabel(teacher.teacher_school, L"学校未知", L"还未填写学校信息");
        ExpectLabel(teacher.school, L"学校未知", L"还未填写学校信息");
        ExpectLabel(teacher.grade, nullptr, nullptr);
    }
}

}  // namespace

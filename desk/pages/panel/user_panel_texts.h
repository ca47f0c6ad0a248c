#pragma once

// What the signed-in panel shows of a member: the nickname, the school, and
// for a student the grade, for a teacher the subject and school, each with
// its text and tooltip. Kept apart from the controls so the rules read as
// one table.

#include <string>

#include "desk/core/user/user_record.h"

struct PanelLabel {
    // A label whose text (or tooltip) stays as it is has the flag clear.
    bool has_text = false;
    std::wstring text;
    bool has_tooltip = false;
    std::wstring tooltip;
};

struct PanelTexts {
    bool student = false;
    PanelLabel nickname;        // "ChangeCount"
    PanelLabel grade;           // "loginGradeLabel" (students)
    PanelLabel subject;         // "loginKeMu" (teachers)
    PanelLabel teacher_school;  // "loginTeacherSchool" (teachers)
    PanelLabel school;          // "LoginSchoolLabel"
};

// A teacher's subject shows its name from the subject tables
// (SubjectCodeToName, desk/core/user/subjects.h).
PanelTexts MakePanelTexts(const UserRecord& user);

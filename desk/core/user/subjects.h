#pragma once

// The subjects of the junior (ten) and senior (nine) high school tables,
// once for every window that names one.

#include <string>

// A subject: its two-letter code as page addresses and service requests use
// it, its Chinese name, and the home lists' button of a subject of the
// senior table (null for the junior table).
struct SubjectEntry {
    const wchar_t* code;
    const wchar_t* name;
    const wchar_t* button = nullptr;
};

extern const SubjectEntry g_SubjectTable10[10];
extern const SubjectEntry g_SubjectTable9[9];

// The name of a subject code, the senior table first; empty when neither
// table knows it.
std::wstring FindSubjectName(const std::wstring& code);

// The subject's name for a teacher's subject text: the whole text equal to
// a code or a name of the senior table, then of the junior table;
// "暂无科目信息" without a match (a list of several subjects has none).
std::wstring SubjectCodeToName(const std::wstring& subject);

// The subject of the senior table whose home-list button is `button`; null
// for any other control name.
const SubjectEntry* FindSubjectByButton(const std::wstring& button);

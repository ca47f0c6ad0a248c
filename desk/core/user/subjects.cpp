/*
 * Defines the two subject tables and the lookups over them; every lookup searches the senior table
 * before the junior one and returns the first match, so a code found in both, such as SX, gives
 * the senior entry.
 */
#include "desk/core/user/subjects.h"

#include <cstddef>

// Constant tables: built by the compiler, so no start-up order touches them.
const SubjectEntry g_SubjectTable10[10] = {
    {L"YW", L"语文"}, {L"SX", L"数学"}, {L"YY", L"英语"}, {L"WL", L"物理"}, {L"HX", L"化学"},
    {L"SW", L"生物"}, {L"DL", L"地理"}, {L"LS", L"历史"}, {L"KX", L"科学"}, {L"SP", L"思想品德"},
};

// The only table with buttons; the junior table's entries keep the null default.
const SubjectEntry g_SubjectTable9[9] = {
    {L"YW", L"语文", L"Buttonyuwen"},    {L"SX", L"数学", L"Buttonshuxue"},
    {L"YY", L"英语", L"Buttonyingyu"},   {L"WL", L"物理", L"Buttonwuli"},
    {L"HX", L"化学", L"Buttonhuaxue"},   {L"SW", L"生物", L"Buttonshengwu"},
    {L"DL", L"地理", L"Buttondili"},     {L"LS", L"历史", L"Buttonlishi"},
    {L"ZZ", L"政治", L"Buttonzhengzhi"},
};

namespace {

// Matches the whole text against a code or a name and returns the table's own name pointer, which
// lives as long as the program; null when nothing matches.
template <std::size_t N>
const wchar_t* FindIn(const SubjectEntry (&table)[N], const std::wstring& subject) {
    for (const SubjectEntry& entry : table) {
        if (subject == entry.code || subject == entry.name) {
            return entry.name;
        }
    }
    return nullptr;
}

}  // namespace

// Matches codes only, not names: L"数学" gives an empty result here, while SubjectCodeToName gives
// 数学 for it.
std::wstring FindSubjectName(const std::wstring& code) {
    for (const SubjectEntry& entry : g_SubjectTable9) {
        if (code == entry.code) {
            return entry.name;
        }
    }
    for (const SubjectEntry& entry : g_SubjectTable10) {
        if (code == entry.code) {
            return entry.name;
        }
    }
    return L"";
}

// For example "ZZ" is found in the senior table as 政治, while "KX" is only in the junior table and
// gives 科学.
std::wstring SubjectCodeToName(const std::wstring& subject) {
    if (const wchar_t* name = FindIn(g_SubjectTable9, subject)) {
        return name;
    }
    if (const wchar_t* name = FindIn(g_SubjectTable10, subject)) {
        return name;
    }
    return L"暂无科目信息";
}

const SubjectEntry* FindSubjectByButton(const std::wstring& button) {
    for (const SubjectEntry& entry : g_SubjectTable9) {
        // Skips entries without a button before comparing, so a null pointer is never compared.
        if (entry.button && button == entry.button) {
            return &entry;
        }
    }
    return nullptr;
}

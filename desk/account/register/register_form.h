#pragma once

// The sign-up form without its window: the rules of its fields, the grade,
// stage and subject lists, the body of the sign-up request, and how the
// service's replies are judged.

#include <cstddef>
#include <string>

#include "desk/ui/combo_list.h"

// Placeholders the edits show while empty.
inline constexpr wchar_t kMemberIdPlaceholder[] = L"Ostrel会员号";
inline constexpr wchar_t kPasswordPlaceholder[] = L"密码";
inline constexpr wchar_t kConfirmPlaceholder[] = L"确认密码";

// The longest member id and password the form takes. The id is counted in
// characters, the password in bytes of UTF-8, as the service stores them.
inline constexpr std::size_t kMaxMemberIdChars = 18;
inline constexpr std::size_t kMaxPasswordBytes = 19;

// The member id's rules that need no service, in order; the text of the
// first one broken, or null when the id passes them. The placeholder
// counts as empty.
const wchar_t* MemberIdProblem(const std::wstring& id);
// The password's rules; the placeholder counts as empty.
const wchar_t* PasswordProblem(const std::wstring& password);
// The confirmation's rules against the password.
const wchar_t* ConfirmationProblem(const std::wstring& confirmation, const std::wstring& password);
// The text shown when the longest password is exceeded (also used by the
// recovery window).
inline constexpr wchar_t kPasswordTooLong[] = L"密码最多19个字节";

// The grades a student picks from, in the combo's order.
inline constexpr const wchar_t* kGrades[] = {L"六年级",   L"七年级",   L"八年级",  L"九年级",
                                             L"高一年级", L"高二年级", L"高三年级"};
// The school stages a teacher picks from.
inline constexpr const wchar_t* kStages[] = {L"初中", L"高中"};
// What the grade, stage and subject lists say while nothing is chosen (also
// the sign-in window's registration page): the tooltip and the placeholder.
inline constexpr wchar_t kGradeTooltip[] = L"请选择所在年级";
inline constexpr wchar_t kStageTooltip[] = L"请选择所教学段";
inline constexpr wchar_t kSubjectTooltip[] = L"请选择所教学科";
inline constexpr wchar_t kGradePlaceholder[] = L"所在年级";
inline constexpr wchar_t kStagePlaceholder[] = L"所教学段";
inline constexpr wchar_t kSubjectPlaceholder[] = L"所教学科";
// The service's grade code of the grade at a combo index.
int GradeCode(int index);

// The lists a member's level is picked from: a student's grade, a
// teacher's school stage and then a subject of that stage.
enum class LevelList { kGrades, kStages, kSubjects };
// The list with its tooltip and placeholder; the subjects are the junior
// table's ten for a junior stage, else the senior table's nine.
ComboList LevelComboList(LevelList list, bool junior_stage);

// What a sign-up sends.
struct SignUpForm {
    std::string member_id;  // UTF-8
    std::string cipher_hex;
    int user_type = 1;  // 1 student, 2 teacher
    int grade_index = -1;
    int stage_index = -1;
    int subject_index = -1;
};

// "userName=...&passWord=...&mtype=..." with the grade (student) or the
// subject and education (teacher); every value percent-encoded. Empty when
// the form names a grade, stage or subject outside its list.
std::string BuildSignUpBody(const SignUpForm& form);

// The id-availability reply: free only for a successful request whose
// answer (mirel::ServiceAnswer: white space, a byte-order mark, a JSON
// string or a plain envelope around it, a notice after it) is "true". A
// reply that merely contains "true" ("<html>true</html>", "untrue") is no
// yes.
bool IsMemberIdFree(int result, const std::string& reply);
// The sign-up reply: the account exists only when the service's answer is
// the new member's id, in any of those shapes. A reply that merely contains
// the id ("abc_12 exists") is no account.
bool IsSignUpAccepted(int result, const std::string& reply, const std::string& member_id);

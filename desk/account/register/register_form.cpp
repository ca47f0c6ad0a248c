/*
 * Checks the sign-up form's member id, password and confirmation locally, builds the lists of
 * grades, stages and subjects its combos show, and turns a filled form into the request body. It
 * also judges the service's replies to the id check and the sign-up. Each Problem function returns
 * the text of the first rule broken, or null.
 */
#include "desk/account/register/register_form.h"

#include <iterator>

#include "common/net/service_reply.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/account_helpers.h"
#include "desk/core/user/subjects.h"

namespace {

bool IsEmptyOr(const std::wstring& text, const wchar_t* placeholder) {
    return text.empty() || text == placeholder;
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

}  // namespace

// Grades and stages come from fixed arrays. Subjects come from g_SubjectTable10 for junior_stage
// and from g_SubjectTable9 otherwise, the same choice BuildSignUpBody makes from stage_index 0.
ComboList LevelComboList(LevelList list, bool junior_stage) {
    switch (list) {
        case LevelList::kGrades:
            return {{std::begin(kGrades), std::end(kGrades)}, kGradeTooltip, kGradePlaceholder};
        case LevelList::kStages:
            return {{std::begin(kStages), std::end(kStages)}, kStageTooltip, kStagePlaceholder};
        case LevelList::kSubjects:
            break;
    }
    ComboList subjects{{}, kSubjectTooltip, kSubjectPlaceholder};
    if (junior_stage) {
        for (const SubjectEntry& subject : g_SubjectTable10) {
            subjects.entries.push_back(subject.name);
        }
    } else {
        for (const SubjectEntry& subject : g_SubjectTable9) {
            subjects.entries.push_back(subject.name);
        }
    }
    return subjects;
}

// The checks run in order: empty, length, characters, then the first letter. For example,
// "1abcdef" passes the first three and fails the fourth.
const wchar_t* MemberIdProblem(const std::wstring& id) {
    if (IsEmptyOr(id, kMemberIdPlaceholder)) {
        return L"请输入会员号";
    }
    if (id.size() < 6) {
        return L"最少6位字符";
    }
    if (id.size() > kMaxMemberIdChars) {
        return L"最多18位字符";
    }
    if (!IsValidMemberIdChars(id, nullptr)) {
        return L"会员号只支持字母、数字和下划线";
    }
    if (!IsAsciiLetter(id[0])) {
        return L"会员号必须以英文字母开头";
    }
    return nullptr;
}

const wchar_t* PasswordProblem(const std::wstring& password) {
    if (IsEmptyOr(password, kPasswordPlaceholder)) {
        return L"请输入密码";
    }
    // The minimum counts wide characters, but the maximum counts UTF-8 bytes, so six Chinese
    // characters pass the first.
    if (password.size() < 6) {
        return L"最少6位字符";
    }
    if (ContainsSpace(password)) {
        return L"不能包含空格";
    }
    if (WideToUtf8(password).size() > kMaxPasswordBytes) {
        return kPasswordTooLong;
    }
    return nullptr;
}

const wchar_t* ConfirmationProblem(const std::wstring& confirmation, const std::wstring& password) {
    if (IsEmptyOr(confirmation, kConfirmPlaceholder)) {
        return L"再次输入密码";
    }
    if (confirmation != password) {
        return L"确认密码与输入密码不一致";
    }
    return nullptr;
}

int GradeCode(int index) {
    // Worked values: index 0 gives 4, index 3 gives 7, index 4 gives 1, and index 6 gives 3.
    return index > 3 ? index - 3 : index + 4;
}

// One FormBody for the whole body: the cipher text goes into one buffer
// and nowhere else.
std::string BuildSignUpBody(const SignUpForm& form) {
    // Any user_type other than 2 is sent as "1" with a grade.
    const std::string type = form.user_type == 2 ? "2" : "1";
    if (form.user_type != 2) {
        if (form.grade_index < 0 || form.grade_index >= static_cast<int>(std::size(kGrades))) {
            // An out-of-range grade yields an empty body rather than a request.
            return "";
        }
        const std::string grade = std::to_string(GradeCode(form.grade_index));
        return mirel::FormBody({{"userName", form.member_id},
                                {"passWord", form.cipher_hex},
                                {"mtype", type},
                                {"grade", grade},
                                {"science", "0"}});
    }
    // Stage 0 uses g_SubjectTable10 with indices 0–9, and stage 1 uses g_SubjectTable9 with 0–8.
    // education is the stage plus 1.
    const bool junior = form.stage_index == 0;
    if (form.stage_index < 0 || form.stage_index > 1 || form.subject_index < 0 ||
        form.subject_index >= (junior ? 10 : 9)) {
        return "";
    }
    const SubjectEntry& subject =
        junior ? g_SubjectTable10[form.subject_index] : g_SubjectTable9[form.subject_index];
    const std::string code = WideToUtf8(subject.code);
    const std::string education = std::to_string(form.stage_index + 1);
    return mirel::FormBody({{"userName", form.member_id},
                            {"passWord", form.cipher_hex},
                            {"mtype", type},
                            {"science", "0"},
                            {"subject", code},
                            {"education", education}});
}

bool IsMemberIdFree(int result, const std::string& reply) {
    // Only an answer of exactly "true" means the id is free.
    return result == 0 && mirel::ServiceAnswer(reply) == "true";
}

bool IsSignUpAccepted(int result, const std::string& reply, const std::string& member_id) {
    // An empty member id is never accepted, even when the answer is empty too.
    return result == 0 && !member_id.empty() && mirel::ServiceAnswer(reply) == member_id;
}

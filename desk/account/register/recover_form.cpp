/*
 * Checks the recovery form's inputs and builds its service requests, for recovery either by mail
 * or by mobile number. Each check returns the tip text for the first problem it finds, or null
 * when the input passes. Query strings carry their values form-encoded as UTF-8, and the password
 * change is sent as two text fields. Each reply helper reads its answer in its own way.
 */
#include "desk/account/register/recover_form.h"

#include <algorithm>

#include "common/net/service_reply.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/account_helpers.h"
#include "desk/account/register/register_form.h"

namespace {

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// For example, path "/a" and name "email" give "/a?" followed by the encoded pair.
std::string Query(const char* path, const char* name, const std::wstring& value) {
    return std::string(path) + "?" + mirel::FormBody({{name, WideToUtf8(value)}});
}

}  // namespace

bool IsValidEmail(const std::string& address) {
    // At least five characters, starting with an ASCII letter or digit and not ending with a dot;
    // after that, only letters, digits, underscore, hyphen, dot and the at sign are allowed.
    if (address.size() < 5 || !IsAsciiAlnum(address[0]) || address.back() == '.') {
        return false;
    }
    for (unsigned char c : address) {
        if (!IsAsciiAlnum(c) && c != '_' && c != '-' && c != '.' && c != '@') {
            return false;
        }
    }
    const size_t at = address.find('@');
    // Exactly one at sign.
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    const auto dots = std::count(address.begin() + static_cast<long>(at), address.end(), '.');
    if (dots < 1 || dots > 3) {
        return false;
    }
    // A dot right before or right after the at sign is refused.
    return address.find("@.") == std::string::npos && address.find(".@") == std::string::npos;
}

const wchar_t* AccountProblem(int mode, const std::wstring& account) {
    // Any mode other than kRecoverByMail is checked as a mobile number.
    if (mode == kRecoverByMail) {
        // A field still showing its placeholder counts as empty.
        if (account.empty() || account == kMailPlaceholder) {
            return L"请输入邮箱";
        }
        return IsValidEmail(WideToUtf8(account)) ? nullptr : L"请输入正确的邮箱";
    }
    if (account.empty() || account == kPhonePlaceholder) {
        return L"请输入手机号";
    }
    return IsValidMobileNumber(account) ? nullptr : L"请输入正确的手机号";
}

const wchar_t* NotBoundText(int mode) {
    return mode == kRecoverByMail ? L"该邮箱还未绑定MirelDesk会员号"
                                  : L"该手机还未绑定MirelDesk会员号";
}

const wchar_t* NewPasswordProblem(const std::wstring& password) {
    if (password.empty() || password == kPasswordPlaceholder) {
        return L"登录密码不能为空";
    }
    // The length counts wide characters while the limit below counts UTF-8 bytes, so the order of
    // these checks decides which tip is shown.
    if (password.size() < 6) {
        return L"密码长度最少6位";
    }
    if (ContainsSpace(password)) {
        return L"密码不能包含空格";
    }
    if (WideToUtf8(password).size() > kMaxPasswordBytes) {
        return kPasswordTooLong;
    }
    return nullptr;
}

const wchar_t* NewConfirmationProblem(const std::wstring& confirmation,
                                      const std::wstring& password) {
    if (confirmation.empty() || confirmation == kConfirmPlaceholder) {
        return L"确认密码不能为空";
    }
    return confirmation == password ? nullptr : L"两次输入密码不一致";
}

std::string BoundCheckPath(int mode, const std::wstring& account) {
    return mode == kRecoverByMail
               ? Query("/service/grzx/account/getEmailIsExist", "email", account)
               : Query("/service/grzx/account/getMobileIsExist", "mobile", account);
}

std::string CodeRequestPath(int mode, const std::wstring& account) {
    return mode == kRecoverByMail ? Query("/service/grzx/grzx/getEmailCode", "hmail", account)
                                  : Query("/service/grzx/grzx/getZhmCode", "phone", account);
}

std::string CodeCheckPath(int mode, const std::wstring& account, const std::wstring& code) {
    const bool mail = mode == kRecoverByMail;
    const std::string account_utf8 = WideToUtf8(account);
    const std::string code_utf8 = WideToUtf8(code);
    return std::string(mail ? "/service/grzx/grzx/hbackmail?" : "/service/grzx/grzx/hbackcode?") +
           mirel::FormBody({{mail ? "hmail" : "phone", account_utf8}, {"code", code_utf8}});
}

std::string PasswordChangePath(int mode) {
    return mode == kRecoverByMail ? "/service/grzx/grzx/modifymp" : "/service/grzx/grzx/modifyhp";
}

// Built in place: a list of fields would be copied into the vector, and the
// copies of the cipher text left behind unwiped.
std::vector<mirel::HttpFormField> PasswordChangeFields(int mode, const std::string& cipher_hex,
                                                       const std::wstring& account) {
    const bool mail = mode == kRecoverByMail;
    // Field 0 carries the cipher text and field 1 the account in UTF-8; both field names depend on
    // the mode.
    std::vector<mirel::HttpFormField> fields(2);
    fields[0].kind = mirel::kFormFieldText;
    fields[0].name = mail ? "mdpassword" : "ndpassword";
    fields[0].value = cipher_hex;
    fields[1].kind = mirel::kFormFieldText;
    fields[1].name = mail ? "hideemail" : "hidephone";
    fields[1].value = WideToUtf8(account);
    return fields;
}

// True only for a completed request whose reply is exactly "false"; any other text or a non-zero
// code reads as not bound.
bool IsBoundReply(int result, const std::string& reply) {
    return result == 0 && reply == "false";
}

bool IsCodeRightReply(int result, const std::string& reply) {
    return result == 0 && reply == "1";
}

bool IsPasswordChangedReply(int result, const std::string& reply) {
    // Unlike the other two helpers, this one parses the reply with ServiceAnswer before comparing
    // the answer with "0".
    return result == 0 && mirel::ServiceAnswer(reply) == "0";
}

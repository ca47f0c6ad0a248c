#pragma once

// The password-recovery form without its window: the rules of the phone
// number, e-mail address, code and new password, the service's addresses
// for each step, and how its replies are judged.

#include <cstddef>
#include <string>
#include <vector>

#include "common/net/multipart.h"

enum RecoverMode { kRecoverByPhone = 0, kRecoverByMail = 1 };

inline constexpr wchar_t kPhonePlaceholder[] = L"手机号";
inline constexpr wchar_t kMailPlaceholder[] = L"邮箱";
inline constexpr wchar_t kCodePlaceholder[] = L"验证码";

// The longest texts the edits take.
inline constexpr std::size_t kMaxPhoneChars = 11;
inline constexpr std::size_t kMaxMailChars = 32;
inline constexpr std::size_t kMaxCodeChars = 16;

// At least 5 bytes; a letter or digit first, then letters, digits, '_',
// '-', '.' and '@' only; exactly one '@' with one to three dots after it;
// no '.' at the end, no "@." and no ".@".
bool IsValidEmail(const std::string& address);

// The account's rules that need no service, for the mode: the text of the
// first one broken (the placeholder counts as empty), or null.
const wchar_t* AccountProblem(int mode, const std::wstring& account);
// The text shown when the service does not know the phone or address.
const wchar_t* NotBoundText(int mode);

// The new password's rules and the confirmation's; the text of the first
// one broken, or null.
const wchar_t* NewPasswordProblem(const std::wstring& password);
const wchar_t* NewConfirmationProblem(const std::wstring& confirmation,
                                      const std::wstring& password);

// The service's addresses (after the service root), every value
// percent-encoded: whether the account is bound, the code request, the
// code check.
std::string BoundCheckPath(int mode, const std::wstring& account);
std::string CodeRequestPath(int mode, const std::wstring& account);
std::string CodeCheckPath(int mode, const std::wstring& account, const std::wstring& code);
// The new password's address and its two fields (the cipher, the account).
std::string PasswordChangePath(int mode);
std::vector<mirel::HttpFormField> PasswordChangeFields(int mode, const std::string& cipher_hex,
                                                       const std::wstring& account);

// The service answers "false" for a phone or address that IS bound; any
// other answer, and a failed request, mean not bound. Compared whole.
bool IsBoundReply(int result, const std::string& reply);
// The code is right only for the reply "1" itself ("1" and a line break is
// a wrong code).
bool IsCodeRightReply(int result, const std::string& reply);
// The password was changed only when the service's answer is "0"
// (mirel::ServiceAnswer: white space, a byte-order mark, a JSON string or a
// plain envelope around it, a notice after it); a reply that merely holds a
// "0" ("10", an HTML page) is no change.
bool IsPasswordChangedReply(int result, const std::string& reply);

/*
 * Turns the service's JSON replies into member records and session keys. Each reader parses into a
 * size-limited object, checks the key and a non-zero "mid", and fills a local SignInReply or
 * UserRecord that reaches `out` only once every check has passed. The numeric members go through
 * IntMember and the text members through TextMember, so a wrong type or a missing member reads as
 * 0 or "" (or a default text). LevelOf decides the school level the same way for sign-in and
 * provider replies, and ReadMemberReply repeats that rule inline.
 */
#include "desk/account/sign_in_reply.h"

#include <json/value.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"

namespace {

// Fallback texts that ReadUser puts into an empty grade, nickname or school; ReadThirdPartyReply
// does not use them.
constexpr char kDefaultGrade[] = "高三";
constexpr char kDefaultNickname[] = "-请完善信息";
constexpr char kDefaultSchool[] = "学校未知";

// A member reply is one small object with no comment; anything larger or
// deeper is no reply of the service.
bool ParseObject(const std::string& text, Json::Value& root) {
    mirel::JsonRules rules;
    rules.maxBytes = mirel::kMaxJsonRecordBytes;
    // A text that parses to an array, a string or a number is refused as well, just like one that
    // fails the byte limit.
    return mirel::ReadJson(text, root, rules) == mirel::JsonStatus::kRead && root.isObject();
}

// A whole decimal text within int's range: optional "-", then digits only.
std::optional<int> IntText(const std::string& text) {
    // errno is cleared first so that an ERANGE set by strtoll on overflow can be told apart from
    // an earlier value.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // Tracing the checks: "42" gives 42; "42x" fails because `end` stops at 'x'; "" fails on the
    // empty check; "3000000000" fits a long long but is above INT_MAX, so it fails.
    if (text.empty() || *end != '\0' || errno != 0 || number < INT_MIN || number > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// A number member; the service sends integers, but a whole decimal text in
// range is taken too. Anything else (another type, a number out of range)
// reads as 0, as a missing member does.
int IntMember(const Json::Value& root, const char* name) {
    // A JSON integer is taken first; only when that fails is the member read as text, so both 7
    // and "7" give 7, while "7.5" gives 0.
    if (const std::optional<int> number = mirel::JsonMemberToInt(root, name)) {
        return *number;
    }
    const std::optional<std::string> text = mirel::JsonMemberToString(root, name);
    return text ? IntText(*text).value_or(0) : 0;
}

std::string TextMember(const Json::Value& root, const char* name, const char* fallback = "") {
    std::string text = mirel::JsonMemberToString(root, name).value_or(std::string());
    // An empty string in the reply counts the same as a missing member, so {"school":""} still
    // gets the fallback.
    return text.empty() ? std::string(fallback) : text;
}

void ReadUser(const Json::Value& root, UserRecord& user) {
    user.mid = IntMember(root, "mid");
    user.type = IntMember(root, "type");
    user.loginName = TextMember(root, "loginName");
    user.grade = TextMember(root, "grade", kDefaultGrade);
    user.nickname = TextMember(root, "nickname", kDefaultNickname);
    user.school = TextMember(root, "school", kDefaultSchool);
    user.subject = TextMember(root, "subject");
    user.photoPath = TextMember(root, "photoPath");
    user.province = IntMember(root, "province");
    user.phone = TextMember(root, "phone");
    user.education = IntMember(root, "education");
}

int LevelOf(const Json::Value& root, int education) {
    const int level = IntMember(root, "currentEdu");
    // A non-zero currentEdu is taken as it is, whatever its value; otherwise education 1 gives 1
    // and any other value, 0 included, gives 2.
    if (level != 0) {
        return level;
    }
    return education == 1 ? 1 : 2;
}

}  // namespace

bool IsValidAuthorKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxAuthorKey) {
        return false;
    }
    for (unsigned char c : key) {
        // Bytes 0x7F and above are refused, which rejects DEL and every byte of a multi-byte UTF-8
        // character; 0x20 and below rejects the blank and control characters. "AKsaved1001"
        // passes, while "semi;colon" fails at ';'.
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == ',' || c == ';' || c == '\\') {
            return false;
        }
    }
    return true;
}

bool ReadSignInReply(const std::string& reply, SignInReply& out) {
    Json::Value root;
    if (!ParseObject(reply, root)) {
        return false;
    }
    const std::string key = TextMember(root, "authorkey");
    if (!IsValidAuthorKey(key)) {
        return false;
    }
    SignInReply read;
    ReadUser(root, read.user);
    // The key is checked before the user is read, so a reply with a bad key fails even when it
    // names a member.
    if (read.user.mid == 0) {
        return false;
    }
    read.authorKey = key;
    read.level = LevelOf(root, read.user.education);
    out = std::move(read);
    return true;
}

bool ReadThirdPartyReply(const std::string& reply, SignInReply& out) {
    Json::Value root;
    // The member must read as a string; a numeric or missing loginName fails here, before any
    // other member is read.
    if (!ParseObject(reply, root) || !mirel::JsonMemberToString(root, "loginName")) {
        return false;
    }
    const std::string key = TextMember(root, "authorkey");
    SignInReply read;
    UserRecord& user = read.user;
    user.mid = IntMember(root, "mid");
    if (user.mid == 0 || !IsValidAuthorKey(key)) {
        return false;
    }
    user.type = IntMember(root, "type");
    (user.type == 1 ? user.grade : user.subject) =
        TextMember(root, user.type == 1 ? "grade" : "subject");
    user.nickname = TextMember(root, "nickname");
    user.loginName = TextMember(root, "loginName");
    user.school = TextMember(root, "school");
    user.photoPath = TextMember(root, "photoPath");
    user.province = IntMember(root, "province");
    read.level = LevelOf(root, IntMember(root, "education"));
    // The record's education is overwritten with the applied level, so an education of 0 with no
    // currentEdu is stored as 2.
    user.education = read.level;
    read.authorKey = key;
    out = std::move(read);
    return true;
}

bool ReadMemberReply(const std::string& reply, UserRecord& out) {
    Json::Value root;
    if (!ParseObject(reply, root) || !mirel::JsonMemberToString(root, "loginName") ||
        !IsValidAuthorKey(TextMember(root, "authorkey"))) {
        return false;
    }
    UserRecord user;
    ReadUser(root, user);
    if (user.mid == 0) {
        return false;
    }
    const int level = IntMember(root, "currentEdu");
    // This is the same rule LevelOf applies, written inline against the user's education.
    user.currentEdu = level != 0 ? level : (user.education == 1 ? 1 : 2);
    CopyUserRecord(out, user);
    return true;
}

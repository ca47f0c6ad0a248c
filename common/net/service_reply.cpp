#include "common/net/service_reply.h"

#include <json/value.h>

#include <optional>
#include <string_view>
#include <utility>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"

namespace mirel {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
// Envelope names that say nothing of the value they carry.
constexpr const char* kEnvelopeNames[] = {"result", "data", "status"};
// What ends a bare number or literal written before other text.
constexpr std::string_view kBareValueEnd = " \t\r\n\f\v\0[]{},:\"/<"sv;

std::string_view Trimmed(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last + 1 - first);
}

// The reply's first whole value, read as every other reply of the service
// is: what follows the value is let be. A member named twice makes it none
// (an answer is compared whole, and a name twice holds two answers), and so
// does a reply past a record's size or nesting: it stands as its text.
bool ParseFirstValue(std::string_view text, Json::Value* root) {
    JsonRules rules;
    rules.maxBytes = kMaxJsonRecordBytes;
    rules.rejectDupKeys = true;
    return ReadJson(text, *root, rules) == JsonStatus::kRead;
}

// A bare number or literal as it is written, up to the white space, zero
// byte or punctuation that ends it: "0" of "0\r\n<br />", but all of "0abc"
// or "0.0", which are no answer "0".
std::string_view BareValue(std::string_view text) {
    const size_t end = text.find_first_of(kBareValueEnd);
    return text.substr(0, end);
}

// The text of a plain value: a string as it is, true or false, a whole
// number in decimal. False for anything else (a fraction, null, a list).
bool ValueText(const Json::Value& value, std::string* text) {
    std::optional<std::string> plain = JsonToString(value);
    if (!plain) {
        plain = JsonToIntegerText(value);
    }
    if (!plain) {
        if (const std::optional<bool> flag = JsonToBool(value)) {
            plain = *flag ? "true" : "false";
        }
    }
    if (!plain) {
        return false;
    }
    *text = std::move(*plain);
    return true;
}

bool IsEnvelope(const Json::Value& root) {
    if (!root.isObject() || root.size() != 1) {
        return false;
    }
    const std::string name = root.getMemberNames().front();
    for (const char* neutral : kEnvelopeNames) {
        if (name == neutral) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ServiceAnswer(const std::string& reply) {
    const std::string_view trimmed = Trimmed(reply);
    Json::Value root;
    if (!ParseFirstValue(trimmed, &root)) {
        return std::string(trimmed);
    }
    std::string text;
    if (root.isString() && ValueText(root, &text)) {
        return text;
    }
    if (IsEnvelope(root) && ValueText(*root.begin(), &text)) {
        return text;
    }
    if (root.isBool() || root.isNumeric()) {
        // As it was written: "0", not "0.0" or "-0".
        return std::string(BareValue(trimmed));
    }
    return std::string(trimmed);
}

}  // namespace mirel

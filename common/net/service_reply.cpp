#include "common/net/service_reply.h"

#include <json/value.h>

#include <optional>
#include <string_view>
#include <utility>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"

namespace mirel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
// Envelope names that say nothing of the value they carry.
constexpr const char* kEnvelopeNames[] = {"result", "data", "status"};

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

// One JSON value and nothing after it, with no member named twice: an
// answer is compared whole, so a reply that holds more than one value, or
// one value under a name twice, is none. The value may stand alone
// ("\"true\"", 0). A reply past a record's size or nesting is none, and
// stands as its text.
bool ParseStrictJson(std::string_view text, Json::Value* root) {
    JsonRules rules;
    rules.maxBytes = kMaxJsonRecordBytes;
    rules.failIfExtra = true;
    rules.rejectDupKeys = true;
    return ReadJson(text, *root, rules) == JsonStatus::kRead;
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
    if (!ParseStrictJson(trimmed, &root)) {
        return std::string(trimmed);
    }
    std::string text;
    if (root.isString() && ValueText(root, &text)) {
        return text;
    }
    if (IsEnvelope(root) && ValueText(*root.begin(), &text)) {
        return text;
    }
    // A bare number or literal stands as it was written ("0", not "0.0").
    return std::string(trimmed);
}

}  // namespace mirel

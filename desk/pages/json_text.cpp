/*
 * Reads members of the service's JSON replies as strings and ints, accepting several JSON types
 * for each, and reports false where a member cannot take the wanted form. ParseJson parses into a
 * local value and hands it over only on success.
 */
#include "desk/pages/json_text.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "common/json/json_reader.h"
#include "common/json/json_value.h"

namespace mirel {
namespace {

// Accepts an optional leading '-' and 1 to 11 digits, then lets strtoll and the INT bounds decide.
// "2147483648" passes the digit check but exceeds INT_MAX, giving nullopt. A "-" alone has zero
// digits and is refused.
std::optional<int> ParseIntText(const std::string& text) {
    size_t digits = text.size();
    if (!text.empty() && text[0] == '-') {
        --digits;
    }
    if (digits == 0 || digits > 11 ||
        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

bool ParseJson(const std::string& text, Json::Value& root) {
    // Any value parses: a reply of another shape is its reader's to judge
    // (an answer list that is null is an empty list, not a failed read).
    Json::Value parsed;
    if (ReadJson(text, parsed) != JsonStatus::kRead) {
        return false;
    }
    // root is written only after a successful read, so a failure leaves it as it was.
    root = std::move(parsed);
    return true;
}

bool JsonMemberText(const Json::Value& object, const char* key, std::string& out) {
    if (!object.isObject()) {
        return false;
    }
    const Json::Value* member = JsonFind(object, key);
    if (!member || member->isNull()) {
        out.clear();
        return true;
    }
    // The forms are tried in order: string, boolean, 64-bit integer, then integer text for larger
    // numbers; a double that is no integer comes last.
    std::optional<std::string> text = JsonToString(*member);
    if (!text) {
        if (const std::optional<bool> flag = JsonToBool(*member)) {
            text = *flag ? "true" : "false";
        } else if (const std::optional<std::int64_t> number = JsonToInt64(*member)) {
            text = std::to_string(*number);
        } else {
            text = JsonToIntegerText(*member);
        }
    }
    if (!text && member->isDouble()) {
        // A number that is no integer keeps jsoncpp's shortest text.
        text = member->asString();
    }
    if (!text) {
        return false;
    }
    out = std::move(*text);
    return true;
}

bool JsonMemberInt(const Json::Value& object, const char* key, int& out) {
    const Json::Value* member = JsonFind(object, key);
    if (!member) {
        return false;
    }
    // A JSON number is tried first, then a string of digits, so both 42 and "42" give 42.
    std::optional<int> number = JsonToInt(*member);
    if (!number) {
        const std::optional<std::string> text = JsonToString(*member);
        number = text ? ParseIntText(*text) : std::nullopt;
    }
    if (!number) {
        return false;
    }
    out = *number;
    return true;
}

}  // namespace mirel

#include "desk/pages/json_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/json/json_reader.h"

namespace mirel {
namespace {

bool ParseIntText(const std::string& text, int& out) {
    size_t digits = text.size();
    if (!text.empty() && text[0] == '-') {
        --digits;
    }
    if (digits == 0 || digits > 11 ||
        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) != std::string::npos) {
        return false;
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseJson(const std::string& text, Json::Value& root) {
    JsonRules rules;
    rules.allowComments = true;
    Json::Value parsed;
    if (ReadJson(text, parsed, rules) != JsonStatus::kRead) {
        return false;
    }
    root = std::move(parsed);
    return true;
}

bool JsonMemberText(const Json::Value& object, const char* key, std::string& out) {
    if (!object.isObject()) {
        return false;
    }
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (!member || member->isNull()) {
        out.clear();
        return true;
    }
    if (member->isString()) {
        out = member->asString();
        return true;
    }
    if (member->isBool()) {
        out = member->asBool() ? "true" : "false";
        return true;
    }
    if (member->isInt64()) {
        out = std::to_string(member->asInt64());
        return true;
    }
    if (member->isUInt64()) {
        out = std::to_string(member->asUInt64());
        return true;
    }
    if (member->isDouble()) {
        // A number that is no integer keeps jsoncpp's shortest text.
        out = member->asString();
        return true;
    }
    return false;
}

bool JsonMemberInt(const Json::Value& object, const char* key, int& out) {
    if (!object.isObject()) {
        return false;
    }
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (!member) {
        return false;
    }
    if (member->isString()) {
        return ParseIntText(member->asString(), out);
    }
    if (member->isInt()) {
        out = member->asInt();
        return true;
    }
    return false;
}

}  // namespace mirel

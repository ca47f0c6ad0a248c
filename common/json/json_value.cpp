/*
 * Reads jsoncpp values into optionals, calling each accessor only after checking the value's
 * stored type or range, so a value of the wrong type or out of range yields nothing instead of an
 * exception. The member readers look the key up with JsonFind and pass whatever it finds to the
 * matching value reader.
 */
#include "common/json/json_value.h"

#include <cstring>

namespace mirel {

const Json::Value* JsonFind(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return nullptr;
    }
    // The key's length comes from strlen, so it must be NUL-terminated, and a name that contains a
    // zero byte cannot be looked up.
    return object.find(key, key + std::strlen(key));
}

// Each `as` below is called only after the `is` that tells it cannot throw.

std::optional<int> JsonToInt(const Json::Value& value) {
    if (!value.isInt()) {
        return std::nullopt;
    }
    return value.asInt();
}

std::optional<std::int64_t> JsonToInt64(const Json::Value& value) {
    if (!value.isInt64()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value.asInt64());
}

std::optional<std::string> JsonToString(const Json::Value& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.asString();
}

std::optional<bool> JsonToBool(const Json::Value& value) {
    if (!value.isBool()) {
        return std::nullopt;
    }
    return value.asBool();
}

std::optional<std::string> JsonToIntegerText(const Json::Value& value) {
    // Switching on the stored type, not on isInt64, lets an unsigned value above the signed range,
    // such as 12123031302303103011, still give its text. A real value such as 3.0 reaches the
    // default case and gives nothing.
    switch (value.type()) {
        case Json::intValue:
            return std::to_string(value.asLargestInt());
        case Json::uintValue:
            return std::to_string(value.asLargestUInt());
        default:
            return std::nullopt;
    }
}

std::optional<int> JsonMemberToInt(const Json::Value& object, const char* key) {
    const Json::Value* member = JsonFind(object, key);
    // A missing member and a member of the wrong type both give nothing, so callers cannot tell
    // them apart.
    return member ? JsonToInt(*member) : std::nullopt;
}

std::optional<std::string> JsonMemberToString(const Json::Value& object, const char* key) {
    const Json::Value* member = JsonFind(object, key);
    return member ? JsonToString(*member) : std::nullopt;
}

}  // namespace mirel

#pragma once

// Reading the values of outside JSON. jsoncpp's `asInt`, `asInt64`,
// `asString` and their kin throw when a value holds another type or a number
// out of their range ({"status":12123031302303103011} read with asInt64), and
// an exception nobody catches ends the program. These read a value only when
// it holds what is asked for; anything else is nothing, which every reader
// takes as a value it cannot use.

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace mirel {

// The member `key` of `object`; null when `object` is no object or has no
// such member.
const Json::Value* JsonFind(const Json::Value& object, const char* key);

// A whole number within int's range (3 and 3.0 alike); nothing for a
// fraction, a number out of range, or any other type.
std::optional<int> JsonToInt(const Json::Value& value);

// A whole number within the range of a signed 64-bit integer.
std::optional<std::int64_t> JsonToInt64(const Json::Value& value);

// A string as it stands; nothing for any other type.
std::optional<std::string> JsonToString(const Json::Value& value);

// true or false; nothing for any other type (a number included).
std::optional<bool> JsonToBool(const Json::Value& value);

// A number written as a whole number ("12", not "12.0" or "1.2e1") within
// 64 bits, signed or not, as its decimal text.
std::optional<std::string> JsonToIntegerText(const Json::Value& value);

// The member `key` read the same ways; nothing for a missing member too.
std::optional<int> JsonMemberToInt(const Json::Value& object, const char* key);
std::optional<std::string> JsonMemberToString(const Json::Value& object, const char* key);

}  // namespace mirel

#pragma once

// Reading the service's JSON replies without trusting their shape: jsoncpp
// throws when a value is read as a type it does not hold, and a reply is
// outside input, so every member is looked at before it is read.

#include <json/value.h>

#include <string>

namespace mirel {

// Parses a list reply under the rules of the service's replies (no
// comment; mirel::JsonRules) within the bounds of a reply (mirel::ReadJson);
// false, with `root` as it was, when it is not JSON or passes a bound.
bool ParseJson(const std::string& text, Json::Value& root);

// The member as text: a string as it is, a number as its decimal text, a
// boolean as "true" or "false", a missing member or null as "". False for a
// member that holds an object or an array, or when `object` is no object.
bool JsonMemberText(const Json::Value& object, const char* key, std::string& out);

// The member as an int: an integral number within int's range, or a string
// of an optional "-" and decimal digits within that range. False for
// anything else, a missing member included.
bool JsonMemberInt(const Json::Value& object, const char* key, int& out);

}  // namespace mirel

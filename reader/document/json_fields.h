#pragma once

#include <json/json.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/json/json_reader.h"
#include "reader/document/document_limits.h"

// Reading a parsed document whatever its members hold. jsoncpp throws when a
// value is read as a type it cannot become; a document must never do that, so
// every read here first checks what the value is.
namespace mirel::reader::json {

// The member of an object; null for a missing member or when the value is not
// an object.
const Json::Value& Member(const Json::Value& object, const char* key);

// A member as an integer: numbers (in range of int, fractions cut towards
// zero), true as 1; 0 for a missing member, text, arrays and objects.
int Int(const Json::Value& object, const char* key);

// A member as text: strings as they stand, numbers and true/false in jsoncpp's
// spelling; empty for a missing member, arrays and objects. The text ends at a
// NUL character that a "\u0000" escape put into it, as the C string of a text
// would, so the page never holds a NUL byte.
std::string Text(const Json::Value& object, const char* key);

// The same text appended to `page`; a string member is appended from where
// the parsed document holds it, without a copy of its own.
void AppendText(std::string& page, const Json::Value& object, const char* key);

// The same text as a view: into the parsed document for a string member,
// into `scratch` (replaced) for a number or true/false.
std::string_view TextView(const Json::Value& object, const char* key, std::string& scratch);

// The elements of a member that is an array, in order; empty otherwise.
std::vector<const Json::Value*> Elements(const Json::Value& object, const char* key);

// A reader of the document's JSON as jsoncpp reads it (comments, a "-"
// without digits as 0; LenientJsonRules), its size and nesting bounded by
// the limits.
JsonReader MakeReader(const DocumentLimits& limits);

// False, with a null root, for text that is not JSON or passes a bound.
bool Parse(JsonReader& reader, std::string_view text, Json::Value& root);

}  // namespace mirel::reader::json

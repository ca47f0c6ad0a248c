/*
 * Reads fields of parsed JSON values without failing on the wrong shape. Member gives the null
 * singleton for a missing key or a non-object, and Int, TextView, Text, AppendText and Elements
 * build on it. An absent or mistyped field therefore reads as 0, an empty text or an empty list.
 * MakeReader and Parse wrap a JsonReader under the document's limits.
 */
#include "reader/document/json_fields.h"

#include <cstring>

namespace mirel::reader::json {

const Json::Value& Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return Json::Value::nullSingleton();
    }
    const Json::Value* found = object.find(key, key + std::strlen(key));
    return found ? *found : Json::Value::nullSingleton();
}

int Int(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    // Values that cannot convert to int, such as text or an array, read as 0.
    return value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

std::string_view TextView(const Json::Value& object, const char* key, std::string& scratch) {
    const Json::Value& value = Member(object, key);
    std::string_view text;
    const char* begin = nullptr;
    const char* end = nullptr;
    // A string is viewed where it lies. Other values that convert to a string, such as numbers,
    // are converted into scratch, which must outlive the view; arrays and objects give an empty
    // view.
    if (value.getString(&begin, &end)) {
        text = std::string_view(begin, static_cast<std::size_t>(end - begin));
    } else if (value.isConvertibleTo(Json::stringValue)) {
        scratch = value.asString();
        text = scratch;
    }
    // The text ends at its first NUL, so no NUL byte is ever appended to the page.
    return text.substr(0, text.find('\0'));
}

std::string Text(const Json::Value& object, const char* key) {
    std::string scratch;
    return std::string(TextView(object, key, scratch));
}

void AppendText(std::string& page, const Json::Value& object, const char* key) {
    std::string scratch;
    page += TextView(object, key, scratch);
}

// The pointers point into the member's array and are valid only while it lives unchanged. A
// missing or non-array member gives an empty list.
std::vector<const Json::Value*> Elements(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    std::vector<const Json::Value*> elements;
    if (!value.isArray()) {
        return elements;
    }
    elements.reserve(value.size());
    for (const Json::Value& element : value) {
        elements.push_back(&element);
    }
    return elements;
}

JsonReader MakeReader(const DocumentLimits& limits) {
    // The JSON is the file deciphered, never longer than the file. A document
    // is a file the user already has: it reads as it always has, comments,
    // a bare "-" (0) and all, within the bounds.
    return JsonReader(LenientJsonRules(limits.maxFileBytes, limits.maxNesting));
}

bool Parse(JsonReader& reader, std::string_view text, Json::Value& root) {
    // True only when the reader reports a full read; every other status counts as failure.
    return reader.Read(text, root) == JsonStatus::kRead;
}

}  // namespace mirel::reader::json

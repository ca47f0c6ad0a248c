#include "reader/document/json_fields.h"

#include <cstring>
#include <exception>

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
    return value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

std::string Text(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    if (!value.isConvertibleTo(Json::stringValue)) {
        return {};
    }
    std::string text = value.asString();
    if (std::size_t nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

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

std::unique_ptr<Json::CharReader> MakeReader(const DocumentLimits& limits) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Comments carry nothing the page shows; keeping them would only cost memory.
    builder["collectComments"] = false;
    builder["stackLimit"] = limits.maxNesting;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

bool Parse(Json::CharReader& reader, std::string_view text, Json::Value& root) {
    try {
        return reader.parse(text.data(), text.data() + text.size(), &root, nullptr);
    } catch (const std::exception&) {
        // Nesting beyond the stack limit, or a document too big for memory.
        root = Json::Value();
        return false;
    }
}

std::array<std::string, 4> Options(Json::CharReader& reader, std::string_view text) {
    std::array<std::string, 4> options;
    Json::Value parsed;
    if (!Parse(reader, text, parsed)) {
        return options;
    }
    static const char* const kKeys[4] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < options.size(); ++i) {
        options[i] = Text(parsed, kKeys[i]);
    }
    return options;
}

}  // namespace mirel::reader::json

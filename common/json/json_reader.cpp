#include "common/json/json_reader.h"

#include <json/reader.h>

#include <new>

namespace mirel {
namespace {

// Skips a string that starts at `i` (its opening quote); returns the index
// past its closing quote, or the text's size for a string left open.
std::size_t SkipString(std::string_view text, std::size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

// Skips a comment that starts at `i` ("//" or "/*"); returns the index past
// it. A "/" that starts no comment is passed over; the parser refuses it.
std::size_t SkipComment(std::string_view text, std::size_t i) {
    if (i + 1 >= text.size()) {
        return text.size();
    }
    if (text[i + 1] == '/') {
        // jsoncpp ends a line comment at a carriage return as well.
        const std::size_t end = text.find_first_of("\r\n", i + 2);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (text[i + 1] == '*') {
        const std::size_t end = text.find("*/", i + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return i + 1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the value begins: past a byte-order mark (jsoncpp skips one) and the
// white space jsoncpp skips.
std::size_t ValueStart(std::string_view text) {
    std::size_t i =
        text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
        ++i;
    }
    return i;
}

// Where a value that is no array or object ends: past the quote that closes
// a text, else at the first white space or character that takes a bare
// number or literal no further.
std::size_t BareValueEnd(std::string_view text, std::size_t i) {
    if (i < text.size() && text[i] == '"') {
        return SkipString(text, i);
    }
    const std::size_t end = text.find_first_of(" \t\r\n[]{},:\"/", i);
    return end == std::string_view::npos ? text.size() : end;
}

struct Scan {
    JsonStatus status = JsonStatus::kRead;
    std::size_t end = 0;  // the text the parser is given ends here
};

// Whether the arrays and objects of the text nest no deeper than the rules
// allow. Looked at before parsing, in one pass without recursion, so that a
// deep text never reaches the parser's recursion. Most text that is not JSON
// passes and the parser refuses it; what the parser takes and the rules do
// not is refused here: a comment where none is allowed (jsoncpp skips one
// before a member's name or after a value whatever it is told), and a minus
// sign without digits, which jsoncpp reads as the number 0 (so
// "{"result":-}" would answer 0, a success). Outside texts, this pass and the
// parser see the same characters only when no comment can hide any.
//
// Where text after the value is let be and no comment is allowed, the pass
// ends with the value (the bracket that closes it), and the parser is given
// no more than the pass looked at: a notice after the value may hold a "/".
Scan Prescan(std::string_view text, const JsonRules& rules) {
    const bool toValueEnd = !rules.failIfExtra && !rules.allowComments;
    if (toValueEnd) {
        const std::size_t start = ValueStart(text);
        if (start < text.size() && text[start] != '[' && text[start] != '{') {
            text = text.substr(0, BareValueEnd(text, start));
        }
    }
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = SkipString(text, i);
            continue;
        }
        if (c == '\0' && rules.failIfExtra) {
            // The parser ends the text at a zero byte, and would let be what
            // follows it.
            return {JsonStatus::kNotJson, 0};
        }
        if (c == '/') {
            if (!rules.allowComments) {
                return {JsonStatus::kNotJson, 0};
            }
            i = SkipComment(text, i);
            continue;
        }
        if (c == '[' || c == '{') {
            if (++depth > rules.maxNesting) {
                return {JsonStatus::kTooDeep, 0};
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            if (--depth == 0 && toValueEnd) {
                return {JsonStatus::kRead, i + 1};
            }
        } else if (c == '-' && rules.refuseBareMinus &&
                   (i + 1 == text.size() || !IsDigit(text[i + 1]))) {
            return {JsonStatus::kNotJson, 0};
        }
        ++i;
    }
    return {JsonStatus::kRead, text.size()};
}

std::unique_ptr<Json::CharReader> MakeCharReader(const JsonRules& rules) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = rules.allowComments;
    // Comments carry nothing any reader uses; keeping them only costs memory.
    builder["collectComments"] = false;
    builder["allowTrailingCommas"] = rules.allowTrailingCommas;
    builder["failIfExtra"] = rules.failIfExtra;
    builder["rejectDupKeys"] = rules.rejectDupKeys;
    builder["strictRoot"] = rules.strictRoot;
    // The nesting is checked before parsing; the parser's own limit only
    // stands behind that check, a little above it (it counts a value inside
    // an object one level deeper than one inside an array).
    builder["stackLimit"] = rules.maxNesting + 2;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

JsonRules LenientJsonRules(std::size_t maxBytes, int maxNesting) {
    JsonRules rules;
    rules.maxBytes = maxBytes;
    rules.maxNesting = maxNesting;
    rules.allowComments = true;
    rules.allowTrailingCommas = true;
    rules.failIfExtra = false;
    rules.rejectDupKeys = false;
    rules.strictRoot = false;
    rules.refuseBareMinus = false;
    return rules;
}

JsonReader::JsonReader(const JsonRules& rules) : rules_(rules), reader_(MakeCharReader(rules)) {}

JsonReader::~JsonReader() = default;
JsonReader::JsonReader(JsonReader&&) noexcept = default;
JsonReader& JsonReader::operator=(JsonReader&&) noexcept = default;

JsonStatus JsonReader::Read(std::string_view text, Json::Value& root) {
    root = Json::Value();
    if (text.size() > rules_.maxBytes) {
        return JsonStatus::kTooLarge;
    }
    const Scan scanned = Prescan(text, rules_);
    if (scanned.status != JsonStatus::kRead) {
        return scanned.status;
    }
    Json::Value parsed;
    try {
        if (!reader_->parse(text.data(), text.data() + scanned.end, &parsed, nullptr)) {
            return JsonStatus::kNotJson;
        }
    } catch (const Json::Exception&) {
        // The parser's own nesting limit, past a nesting the check above let
        // through.
        return JsonStatus::kTooDeep;
    } catch (const std::bad_alloc&) {
        return JsonStatus::kTooLarge;
    }
    root.swap(parsed);
    return JsonStatus::kRead;
}

JsonStatus ReadJson(std::string_view text, Json::Value& root, const JsonRules& rules) {
    return JsonReader(rules).Read(text, root);
}

}  // namespace mirel

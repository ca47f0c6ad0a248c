#pragma once

// Reading JSON that comes from outside: the service's replies, the replies
// of the sign-in providers, the reader's documents. jsoncpp throws when
// arrays and objects nest past its stack limit, and its values cost dozens
// of bytes for every byte of text, so a read here is bounded in both and
// reports what went wrong as a value; it never throws.

#include <json/value.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace Json {
class CharReader;
}

namespace mirel {

enum class JsonStatus {
    kRead,      // the text held a JSON value, now in the root
    kNotJson,   // empty, cut short, not JSON, or not within the rules below
    kTooLarge,  // more bytes than the rules allow
    kTooDeep,   // arrays and objects nested deeper than the rules allow
};

// A reply of the service, as much as a transfer brings (kMaxReplyBytes).
inline constexpr std::size_t kMaxJsonReplyBytes = 16u << 20;
// A reply that carries one record or one answer (a member, a provider's
// profile, a form's result): a few hundred bytes, a small picture's address
// among them; anything near this size is no such reply.
inline constexpr std::size_t kMaxJsonRecordBytes = 1u << 20;
// The service's replies nest a few levels; the bound leaves ample room and
// keeps the parser's recursion short.
inline constexpr int kMaxJsonNesting = 64;

struct JsonRules {
    std::size_t maxBytes = kMaxJsonReplyBytes;
    int maxNesting = kMaxJsonNesting;  // arrays and objects inside each other
    // Comments and a "-" without digits are refused, so that a text means one
    // thing to every reader of it: jsoncpp reads comments in some places even
    // when told not to, and a "-" without digits as the number 0, so a text
    // the pass before the parser took for a failed answer could parse as a
    // success. The rest reads as jsoncpp's default reader reads it: a
    // trailing comma, a member named twice (the last one counts), any value at
    // the root, and text after the value (a server's notice on the line after
    // it), which neither the pass nor the parser looks at. A reader that needs
    // more (a one-value answer compared whole) asks for it.

    // "//" and "/* */" count as white space; off, a "/" outside a text fails
    // the read.
    bool allowComments = false;
    bool allowTrailingCommas = true;  // a "," before "]" or "}"
    bool failIfExtra = false;         // nothing but white space after the value
    bool rejectDupKeys = false;       // a member named twice fails the read
    bool strictRoot = false;          // the value is an object or an array
    bool refuseBareMinus = true;      // a "-" without digits fails the read
};

// The rules of a text the user already has: comments and a bare "-" read as
// jsoncpp reads them too; the bounds as given.
JsonRules LenientJsonRules(std::size_t maxBytes, int maxNesting);

// One reader for many reads under the same rules (a document reads a text of
// options for every question). Not for several threads at once.
class JsonReader {
public:
    explicit JsonReader(const JsonRules& rules = {});
    ~JsonReader();
    JsonReader(JsonReader&&) noexcept;
    JsonReader& operator=(JsonReader&&) noexcept;

    // Reads `text` into `root`. On any status but kRead the root is null.
    JsonStatus Read(std::string_view text, Json::Value& root);

    const JsonRules& Rules() const { return rules_; }

private:
    JsonRules rules_;
    std::unique_ptr<Json::CharReader> reader_;
};

// One read: JsonReader(rules).Read(text, root).
JsonStatus ReadJson(std::string_view text, Json::Value& root, const JsonRules& rules = {});

}  // namespace mirel

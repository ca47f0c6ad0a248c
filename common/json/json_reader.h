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
    bool allowComments = false;        // "//" and "/* */" count as white space
    bool failIfExtra = false;          // nothing but white space after the value
    bool rejectDupKeys = false;        // a member named twice fails the read
};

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

#pragma once

// What the fuzz target of every reader of the service's replies holds to,
// whatever the bytes: no exception escapes a reader (one that escapes ends
// the program), and a reply whose value is no strict JSON (a comment, a "-"
// without digits) is never read as a success.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace mirel::fuzz {

inline void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "oracle broken: %s\n", what);
        std::abort();
    }
}

// Runs `check`; an exception out of it breaks the oracle.
template <typename Check>
int NoExceptionEscapes(Check check) {
    try {
        check();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oracle broken: an exception escaped: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "oracle broken: an exception escaped\n");
        std::abort();
    }
    return 0;
}

// The text up to the end of its first value (a byte-order mark before it
// skipped): what a reader reads, since text after the value (a server's
// notice on the next line) is let be. The value ends with the bracket that
// closes it, with the quote that closes a text, or, for a bare number or
// literal, before the first white space or JSON punctuation.
inline std::string_view FirstValue(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) == kMark) {
        text.remove_prefix(kMark.size());
    }
    constexpr std::string_view kBareEnd = " \t\r\n[]{},:\"/";
    bool quoted = false;
    bool bare = false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            i += c == '\\';
            quoted = c != '"';
            if (!quoted && depth == 0) {
                return text.substr(0, i + 1);
            }
        } else if (bare && kBareEnd.find(c) != std::string_view::npos) {
            return text.substr(0, i);
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth > 0 && --depth == 0) {
                return text.substr(0, i + 1);
            }
        } else if (depth == 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            bare = true;
        }
    }
    return text;
}

// Whether the text's first value holds, outside its double-quoted texts, a
// "/" (a comment, which strict JSON has not) or a "-" without a digit after
// it (which jsoncpp reads as 0). A reply that does is no strict JSON: read
// as a success, it is a failure taken for one.
inline bool HasCommentOrBareMinus(std::string_view reply) {
    const std::string_view text = FirstValue(reply);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            i += c == '\\';
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '/' ||
                   (c == '-' && (i + 1 == text.size() || text[i + 1] < '0' || text[i + 1] > '9'))) {
            return true;
        }
    }
    return false;
}

}  // namespace mirel::fuzz

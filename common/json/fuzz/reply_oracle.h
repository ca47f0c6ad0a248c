#pragma once

// What the fuzz target of every reader of the service's replies holds to,
// whatever the bytes: no exception escapes a reader (one that escapes ends
// the program), and a reply that is no strict JSON is never read as a
// success.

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

// Whether the text holds, outside its double-quoted texts, a "/" (a comment,
// which strict JSON has not) or a "-" without a digit after it (which
// jsoncpp reads as 0). A reply that does is no strict JSON: read as a
// success, it is a failure taken for one.
inline bool HasCommentOrBareMinus(std::string_view text) {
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

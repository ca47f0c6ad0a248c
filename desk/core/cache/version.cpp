/*
 * Turns version-file text into four integers, compares two such versions and tells whether a text
 * has the shape of a version. ParseVersion walks the text from the second character, jumps past
 * each dot and hands the position to LeadingInteger, which clamps each number to the int range.
 * IsVersionGreater and IsVersionText work on their input alone.
 */
#include "desk/core/cache/version.h"

#include <climits>

namespace mirel {

namespace {

// The leading decimal integer of text from position at, as the C library's
// wide-text integer conversion reads it: blanks, a sign, digits.
int LeadingInteger(const std::wstring& text, size_t at) {
    // Only spaces and tabs are skipped, not other white space.
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        negative = text[at] == L'-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + (text[at] - L'0');
        // Capping at INT_MAX + 1 keeps the long long from overflowing on long digit runs and lets
        // the negation below land exactly on INT_MIN: "99999999999" gives 2147483647 and
        // "-99999999999" gives -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

VersionNumber ParseVersion(const std::wstring& text) {
    VersionNumber version;
    int* parts[] = {&version.major, &version.minor, &version.build, &version.revision};
    size_t at = 1;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            size_t dot = text.find(L'.', at);
            if (dot == std::wstring::npos) {
                break;
            }
            at = dot + 1;
        }
        // For an empty text at is 1, past the end, so major stays 0; for "v" at equals the size
        // and LeadingInteger reads 0.
        if (at <= text.size()) {
            *parts[i] = LeadingInteger(text, at);
        }
    }
    return version;
}

bool IsVersionGreater(const VersionNumber& a, const VersionNumber& b) {
    if (a.major != b.major) {
        return a.major > b.major;
    }
    if (a.minor != b.minor) {
        return a.minor > b.minor;
    }
    if (a.build != b.build) {
        return a.build > b.build;
    }
    return a.revision > b.revision;
}

bool IsVersionText(const std::wstring& text) {
    if (text.size() < 2 || text.size() > 259) {
        return false;
    }
    bool digit = false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] >= L'0' && text[i] <= L'9') {
            digit = true;
        } else if (text[i] != L'.') {
            return false;
        }
    }
    return digit && text[0] > L' ' && text[0] != 0x7F;
}

}  // namespace mirel

#pragma once

#include <string>

namespace mirel {

// A version as the version files write it: a prefix letter and four
// dot-separated numbers, such as "v1.0.0.3".
struct VersionNumber {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

// Reads the four numbers: the first from the second character on (the first
// is the prefix), each further one after the next "."; each is the leading
// decimal integer of its piece (0 without one, clamped to the int range). A
// number whose dot is missing stays 0; text after a fourth dot is ignored.
VersionNumber ParseVersion(const std::wstring& text);

// True when a is greater than b, comparing major, minor, build, revision.
bool IsVersionGreater(const VersionNumber& a, const VersionNumber& b);

// True for a text that a version file may carry as a version: a prefix
// character followed by digits and dots only, with at least one digit.
bool IsVersionText(const std::wstring& text);

}  // namespace mirel

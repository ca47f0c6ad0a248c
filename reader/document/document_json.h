#pragma once

#include <json/json.h>

#include <string_view>
#include <vector>

#include "reader/document/document_limits.h"

namespace mirel::reader::json {

// Parses a document's JSON text (comments allowed, nesting bounded) into
// `root`, as one jsoncpp parse of the whole text would: false, with a null
// root, where that parse fails.
//
// Documents of the service are one object of a few very long arrays
// (questions, sub-questions, explanations). For a text of
// limits.splitTextBytes or more whose root is plainly such an object, the
// values of its members are parsed by jsoncpp apart, the longest on threads
// of their own, and put together afterwards; any text that is not plainly
// laid out that way, or whose pieces do not all parse, is parsed in one
// piece.
bool ParseDocument(std::string_view text, const DocumentLimits& limits, Json::Value& root);

// One member of a root object as the split finds it.
struct MemberText {
    std::string_view key;    // as it stands between its quotes
    std::string_view value;  // the whole value, brackets included
};

// The members of a root object, where the text is plainly one object of
// members with keys without escapes; false where ParseDocument parses the
// text in one piece whatever its length.
bool SplitRootObject(std::string_view text, std::vector<MemberText>& members);

}  // namespace mirel::reader::json

// The famous-school list replies, read with every member's type checked:
// a reply is outside input, and jsoncpp throws on a mistyped read.

#include <json/value.h>

#include "desk/pages/famous/school_list.h"
#include "desk/pages/json_text.h"

namespace famous {

namespace {

// Gives empty text whenever mirel::JsonMemberText reports false, so every record field gets a
// value.
std::string Text(const Json::Value& entry, const char* key) {
    std::string text;
    if (!mirel::JsonMemberText(entry, key, text)) {
        return "";
    }
    return text;
}

// The entries of an array member; nothing for a missing or mistyped one.
const Json::Value& ArrayMember(const Json::Value& root, const char* key) {
    // A function-local static is built once on first use, and the returned reference stays valid
    // after the call.
    static const Json::Value kEmpty(Json::arrayValue);
    // find takes the key as a begin and end pointer and gives null for a missing key, without
    // adding a member the way a non-const operator[] would.
    const Json::Value* member = root.find(key, key + std::char_traits<char>::length(key));
    return member && member->isArray() ? *member : kEmpty;
}

}  // namespace

bool ParseMxhjSchoolList(const std::string& text, MxhjSchoolList& list) {
    // Reset first, so neither a failure nor a short reply leaves entries of an earlier list.
    list = MxhjSchoolList();
    Json::Value root;
    // JSON that parses to an array or a scalar, such as "[1]", is refused here as well.
    if (!mirel::ParseJson(text, root) || !root.isObject()) {
        return false;
    }
    for (const Json::Value& entry : ArrayMember(root, "listsum")) {
        MxhjSchoolSum sum;
        if (entry.isObject() && mirel::JsonMemberInt(entry, "schoolId", sum.school_id)) {
            sum.school_sum = Text(entry, "schoolSum");
            list.sums.push_back(std::move(sum));
        }
    }
    for (const Json::Value& entry : ArrayMember(root, "listpage")) {
        MxhjSchoolRecord record;
        if (!entry.isObject() || !mirel::JsonMemberInt(entry, "schoolId", record.school_id)) {
            continue;
        }
        record.name = Text(entry, "schoolName");
        record.paper_count = Text(entry, "paperNum");
        record.content = Text(entry, "content");
        record.picture = Text(entry, "picPath");
        record.mid = Text(entry, "mid");
        // Following rests on mid alone: any non-empty text marks the school followed.
        record.followed = !record.mid.empty();
        list.records.push_back(std::move(record));
    }
    return true;
}

// A linear search. With duplicate ids the earliest sum wins, and a school with no sum shows "0"
// new papers.
std::string GetSchoolSumText(const std::vector<MxhjSchoolSum>& sums, int school_id) {
    for (const MxhjSchoolSum& sum : sums) {
        if (sum.school_id == school_id) {
            return sum.school_sum;
        }
    }
    return "0";
}

}  // namespace famous

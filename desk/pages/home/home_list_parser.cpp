#include "desk/pages/home/home_list_parser.h"

#include <json/value.h>

#include "common/sysutil/text_conversion.h"
#include "desk/pages/json_text.h"

namespace {

struct Field {
    const char* key;
    std::wstring* out;
};

// Every member as text; false when one of them is an object or an array or
// the element is no object.
template <std::size_t N>
bool ReadFields(const Json::Value& element, const Field (&fields)[N]) {
    for (const Field& field : fields) {
        std::string text;
        if (!mirel::JsonMemberText(element, field.key, text)) {
            return false;
        }
        *field.out = Utf8ToWide(text);
    }
    return true;
}

// Parses the array and reads each element with `read`; the output holds
// nothing unless the whole reply was read.
template <typename Record, typename Read>
bool ParseList(const std::string& reply, std::vector<Record>& out, Read read) {
    out.clear();
    Json::Value root;
    if (!mirel::ParseJson(reply, root) || !root.isArray()) {
        return false;
    }
    std::vector<Record> records;
    records.reserve(root.size());
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        Record record;
        if (!read(root[i], record)) {
            return false;
        }
        records.push_back(std::move(record));
    }
    out.swap(records);
    return true;
}

}  // namespace

bool ParseTeacherList(const std::string& reply, std::vector<RecommendedTeacher>& teachers) {
    return ParseList(reply, teachers, [](const Json::Value& element, RecommendedTeacher& t) {
        const Field fields[] = {{"mid", &t.mid},
                                {"tname", &t.tname},
                                {"photoPath", &t.photoPath},
                                {"personalInfo", &t.personalInfo},
                                {"subject", &t.subject}};
        return ReadFields(element, fields);
    });
}

bool ParseSchoolList(const std::string& reply, std::vector<RecommendedSchool>& schools) {
    return ParseList(reply, schools, [](const Json::Value& element, RecommendedSchool& s) {
        const Field fields[] = {{"schoolId", &s.schoolId}, {"shortName", &s.shortName}};
        return ReadFields(element, fields);
    });
}

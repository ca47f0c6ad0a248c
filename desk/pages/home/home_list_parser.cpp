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

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::size_t SkipSpace(const std::string& text, std::size_t pos) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
        ++pos;
    }
    return pos;
}

// Where the array element that begins at `pos` ends (one past its last
// character), found by its brackets and strings without building it; npos
// when the text ends inside it. A misshapen element is its parse's to
// refuse.
std::size_t ElementEnd(const std::string& text, std::size_t pos) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) {
                return i;
            }
            if (--depth == 0) {
                return i + 1;
            }
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// Reads the array's elements with `read`, stopping after `keep` of them;
// the output holds nothing unless all of them were read, or the reply was
// cut and all those whole before the cut were. Between elements, and after
// the array, the text is read as jsoncpp reads it: a byte-order mark may
// come first, a comma before the end, and what follows the array is let be.
template <typename Record, typename Read>
bool ParseList(const std::string& reply, std::vector<Record>& out, Read read, std::size_t keep,
               bool* more, bool cut) {
    out.clear();
    if (more) {
        *more = false;
    }
    const bool marked = reply.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0;
    std::size_t pos = SkipSpace(reply, marked ? sizeof kByteOrderMark - 1 : 0);
    if (pos == reply.size() || reply[pos] != '[') {
        return false;
    }
    pos = SkipSpace(reply, pos + 1);
    std::vector<Record> records;
    bool closed = pos < reply.size() && reply[pos] == ']';
    if (closed) {
        ++pos;
    }
    while (!closed && records.size() < keep) {
        const std::size_t end = ElementEnd(reply, pos);
        if (end == std::string::npos) {
            if (!cut) {
                return false;
            }
            break;  // the rows whole before the cut
        }
        Json::Value element;
        Record record;
        if (!mirel::ParseJson(reply.substr(pos, end - pos), element) || !read(element, record)) {
            return false;
        }
        records.push_back(std::move(record));
        pos = SkipSpace(reply, end);
        if (pos == reply.size() && cut) {
            break;
        }
        if (pos == reply.size() || (reply[pos] != ',' && reply[pos] != ']')) {
            return false;
        }
        if (reply[pos] == ',') {
            // A comma before the end closes the array as jsoncpp reads it.
            pos = SkipSpace(reply, pos + 1);
        }
        closed = pos < reply.size() && reply[pos] == ']';
        if (closed) {
            ++pos;
        }
    }
    // What follows the array (a server's notice) is not read.
    if (more) {
        *more = !closed;
    }
    out.swap(records);
    return true;
}

}  // namespace

bool ParseTeacherList(const std::string& reply, std::vector<RecommendedTeacher>& teachers,
                      std::size_t keep, bool* more, bool cut) {
    return ParseList(
        reply, teachers,
        [](const Json::Value& element, RecommendedTeacher& t) {
            const Field fields[] = {{"mid", &t.mid},
                                    {"tname", &t.tname},
                                    {"photoPath", &t.photoPath},
                                    {"personalInfo", &t.personalInfo},
                                    {"subject", &t.subject}};
            return ReadFields(element, fields);
        },
        keep, more, cut);
}

bool ParseSchoolList(const std::string& reply, std::vector<RecommendedSchool>& schools,
                     std::size_t keep, bool* more, bool cut) {
    return ParseList(
        reply, schools,
        [](const Json::Value& element, RecommendedSchool& s) {
            const Field fields[] = {{"schoolId", &s.schoolId}, {"shortName", &s.shortName}};
            return ReadFields(element, fields);
        },
        keep, more, cut);
}

bool HomeListExtent::Feed(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && !done_; ++i) {
        const char c = bytes[i];
        if (quoted_) {
            quoted_ = escaped_ || c != '"';
            escaped_ = !escaped_ && c == '\\';
        } else if (ended_ == keep_) {
            // What follows the last element read tells whether there are more.
            done_ = c != ' ' && c != '\t' && c != '\r' && c != '\n';
        } else if (c == '"') {
            quoted_ = true;
        } else if (c == '[' || c == '{') {
            ++depth_;
        } else if (c == ']' || c == '}') {
            done_ = --depth_ <= 0;
        } else if (c == ',' && depth_ == 1) {
            ++ended_;
        }
    }
    return done_;
}

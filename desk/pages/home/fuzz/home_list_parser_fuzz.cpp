// The recommended lists' replies. Must hold: no exception escapes; any text
// is either refused with nothing read, or read whole, one record per element
// of the array; what a list read was read from is strict JSON (no comment,
// no "-" without digits): its first hundred elements, not what follows them;
// a reply taken as cut at the byte bound reads the same rows as whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/pages/home/home_list_parser.h"

using mirel::fuzz::Require;

namespace {

// What a list's parse reads of the reply: up to the comma after its last
// element kept, or to the bracket that closes the array.
std::string_view ReadPart(std::string_view reply) {
    std::size_t elements = 0;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const char c = reply[i];
        if (quoted) {
            i += c == '\\';
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth <= 0) {
            return reply.substr(0, i + 1);
        } else if (c == ',' && depth == 1 && ++elements == kMaxHomeListItems) {
            return reply.substr(0, i);
        }
    }
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        std::vector<RecommendedTeacher> teachers(1);
        const bool teachers_read = ParseTeacherList(reply, teachers);
        Require(teachers_read || teachers.empty(), "a refused list reads nothing");
        std::vector<RecommendedSchool> schools(1);
        const bool read = ParseSchoolList(reply, schools);
        Require(read || schools.empty(), "a refused list reads nothing");
        Require(!read || !teachers_read || teachers.size() == schools.size(),
                "one record per element");
        Require(!(read || teachers_read) || !mirel::fuzz::HasCommentOrBareMinus(ReadPart(reply)),
                "what a list was read from is strict JSON");
        std::vector<RecommendedSchool> cut;
        const bool cut_read = ParseSchoolList(reply, cut, kMaxHomeListItems, nullptr, true);
        Require(!read || (cut_read && cut.size() == schools.size()),
                "a whole list taken as cut reads the same rows");
    });
}

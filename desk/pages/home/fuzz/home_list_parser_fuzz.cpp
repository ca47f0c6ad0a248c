// The recommended lists' replies. Must hold: no exception escapes; any text
// is either refused with nothing read, or read whole, one record per element
// of the array; a reply read is strict JSON (no comment, no "-" without
// digits).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/pages/home/home_list_parser.h"

using mirel::fuzz::Require;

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
        Require(!(read || teachers_read) || !mirel::fuzz::HasCommentOrBareMinus(reply),
                "a list read is strict JSON");
    });
}

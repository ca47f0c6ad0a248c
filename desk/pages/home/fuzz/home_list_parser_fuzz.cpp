// The recommended lists' replies: any text is either refused with nothing
// read, or read whole, one record per element of the array.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/pages/home/home_list_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::vector<RecommendedTeacher> teachers;
    const bool teachers_read = ParseTeacherList(reply, teachers);
    if (!teachers_read && !teachers.empty()) {
        std::abort();
    }
    std::vector<RecommendedSchool> schools;
    const bool read = ParseSchoolList(reply, schools);
    if (!read && !schools.empty()) {
        std::abort();
    }
    if (read && teachers_read && teachers.size() != schools.size()) {
        std::abort();
    }
    return 0;
}

#pragma once

// The service's recommended teacher and school lists: a JSON array of
// objects whose members are read as texts. A reply of any other shape (not
// JSON, another root, an element that is no object, a member holding an
// object or an array) is refused whole, so a damaged reply shows an empty
// list rather than part of one.

#include <string>
#include <vector>

#include "desk/pages/home/home_list_records.h"

bool ParseTeacherList(const std::string& reply, std::vector<RecommendedTeacher>& teachers);
bool ParseSchoolList(const std::string& reply, std::vector<RecommendedSchool>& schools);

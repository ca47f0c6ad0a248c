#pragma once

// The rows of the recommended lists, built on the main thread from a
// worker's record: the teacher's photo, name and introduction, the school's
// mark and short name, each row under a dotted rule. The row layout's name
// is the teacher's or school's id and a teacher row's user data its
// subject: the main window's clicks read them.

#include <string>

#include "desk/pages/home/home_list_records.h"
#include "platform/duilib/ui_lib.h"

inline constexpr wchar_t kFailedPhotoImage[] = L"mainWnd/icon_failed.png";

// Appends the row to the list; false when the list is missing.
bool AddTeacherRow(DuiLib::CListUI* list, const RecommendedTeacher& teacher,
                   unsigned os_major_version);
bool AddSchoolRow(DuiLib::CListUI* list, const RecommendedSchool& school);

// The image attribute of a teacher's photo: the local file when there is
// one, else the failure picture.
std::wstring TeacherPhotoImage(const std::wstring& local_photo);

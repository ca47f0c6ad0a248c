#pragma once

// One load of a home list, run on a worker: the request, the parse, the
// teachers' photos, and a record posted to the main window per item, in the
// reply's order. A stop asked for ends the request or the photo download in
// progress and posts nothing more.

#include <cstddef>
#include <string>

#include "desk/pages/home/home_list_records.h"
#include "desk/pages/home/worker_set.h"
#include "platform/win/ui/types.h"

// More items than a recommendation list holds are a damaged reply's: the
// first ones are shown, the rest are not built (each item is a hundred
// controls and a photo download).
inline constexpr std::size_t kMaxHomeListItems = 100;

// Where teachers' photos are kept (desk/pages/service_picture.h).
inline constexpr wchar_t kTeacherPhotoKind[] = L"teachers";

struct HomeListJob {
    HomeListKind kind = kTeacherList;
    // The list's address on the service.
    std::string url;
    // Receives WM_MRDK_ADD_TEACHER_ITEM or WM_MRDK_ADD_SCHOOL_ITEM with the
    // record's key (posted_payload.h).
    win::HWND window = nullptr;
    unsigned load = 0;
};

// The addresses of the two lists for the area (0 stands for 1).
std::string TeacherListUrl(int area_id);
std::string SchoolListUrl(int area_id);

// Runs the job; returns the number of records posted.
std::size_t RunHomeListJob(const HomeListJob& job, const WorkerSet::Stop& stop);

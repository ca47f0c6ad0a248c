#pragma once

// One load of a home list, run on a worker: the request, the parse, the
// teachers' photos, and a record posted to the main window per item, in the
// reply's order. A stop asked for ends the request or the photo download in
// progress and posts nothing more.

#include <atomic>
#include <cstddef>
#include <string>

#include "desk/pages/home/home_list_records.h"
#include "platform/win/ui/types.h"

// The most of a list reply that is kept: as much as any reply of the
// service (mirel::kMaxReplyBytes). Only the text of the items a list shows (a hundred,
// home_list_parser.h) is fetched and kept, whatever the reply's length; a
// list whose items pass this bound before their hundredth is cut, and shows
// the items whole before the cut.
inline constexpr std::size_t kMaxHomeListReplyBytes = 16u * 1024u * 1024u;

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

// Runs the job until it is done or `stop` is set; returns the number of
// records posted.
std::size_t RunHomeListJob(const HomeListJob& job, const std::atomic<bool>& stop);

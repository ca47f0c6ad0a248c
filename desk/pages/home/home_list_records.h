#pragma once

// What the list workers hand to the main window: one record per teacher or
// school of the service's reply, carrying the number of the load that made
// it, so the window drops the records of a load that a newer one replaced.

#include <string>

struct RecommendedTeacher {
    std::wstring mid;
    std::wstring tname;
    // A path on the service ("/..."), or an address.
    std::wstring photoPath;
    // HTML text.
    std::wstring personalInfo;
    std::wstring subject;
    // The downloaded photo; empty when there is none to show.
    std::wstring localPhoto;
    unsigned load = 0;
};

struct RecommendedSchool {
    std::wstring schoolId;
    std::wstring shortName;
    unsigned load = 0;
};

// The two lists, by the kind of their worker.
enum HomeListKind { kTeacherList = 0, kSchoolList = 1 };

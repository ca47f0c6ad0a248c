#pragma once

// The program's start-time globals and the one place that sets them up,
// in a fixed order, before the start-up sequence runs.

#include <string>

// A subject of the junior (ten) or senior (nine) high school tables: its
// two-letter code as page addresses and service requests use it, and its
// Chinese name.
struct SubjectEntry {
    const wchar_t* code;
    const wchar_t* name;
};

extern const SubjectEntry g_SubjectTable10[10];
extern const SubjectEntry g_SubjectTable9[9];

// The name of a subject code, the senior table first; empty when neither
// table knows it.
std::wstring FindSubjectName(const std::wstring& code);

// The first command-line argument, empty when there is none.
extern std::wstring g_CommandWord;
extern std::wstring& g_FirstArgument;

// Program-start initialisation, first thing in main: the globals above,
// then the crash handler (a crash from here on writes a dump), then the
// start-up file downloader with libcurl's global set-up, then the logger
// registry. Safe to call more than once.
void InitProgramGlobals();

#pragma once

// Whether the famous-teacher section opens past its home page: a choice a
// page makes ("msctSkipHome") and the program keeps in the user's settings
// file ([SetSkipHomeUrl] MSCTHtml) between runs.

// 1: the famous-teacher address carries "&msctSkipHome=1".
extern int g_MsctSkipHome;

// True when [SetSkipHomeUrl] MSCTHtml of the user's settings file is
// exactly 1 (a missing file or key reads as 0).
bool ReadSkipHomeFlag();

// Writes "1" while g_MsctSkipHome is not 0, else "0"; a failure is logged
// and answered false (the flag keeps its value for the run).
bool WriteSkipHomeFlag();

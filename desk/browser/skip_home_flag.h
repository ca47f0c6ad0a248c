#pragma once

// Whether the famous-teacher section opens past its home page: a choice a
// page makes and the program keeps in the user's settings file between runs.

// 1: the famous-teacher address carries "&msctSkipHome=1".
extern int g_MsctSkipHome;

// True when [SetSkipHomeUrl] MSCTHtml of the program folder's
// the user's settings file is exactly 1 (a missing file or key reads as 0).
bool ReadSkipHomeFlag();

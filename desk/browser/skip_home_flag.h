#pragma once

// Whether the famous-teacher section opens past its home page: a choice a
// page makes ("msctSkipHome") and the program keeps in the user's settings
// file ([SetSkipHomeUrl] MSCTHtml) between runs; the main window's
// SectionNavigator holds it for the run.

// True when [SetSkipHomeUrl] MSCTHtml of the user's settings file is
// exactly 1 (a missing file or key reads as 0).
bool ReadSkipHomeFlag();

// Writes "1" for `skip`, else "0"; a failure is logged and answered false
// (the navigator keeps the choice for the run).
bool WriteSkipHomeFlag(bool skip);

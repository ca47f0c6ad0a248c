#pragma once

// Whether the famous-teacher section opens past its home page: a choice a
// page makes ("msctSkipHome") and the program keeps in the user's settings
// (UserSettings::ReadSkipHomeFlag) between runs; the main window's SectionNavigator
// holds it for the run.

class UserSettings;

// Writes "1" for `skip`, else "0"; a failure is logged and answered false
// (the navigator keeps the choice for the run).
bool WriteSkipHomeFlag(UserSettings& settings, bool skip);

#pragma once

#include <functional>

// The two marks of the main window that the close rules of the small windows
// read: the program is exiting (the tray menu's exit), and a member is signed
// in. The main window says how to read them once it exists; until then the
// program is not exiting and nobody is signed in.
void SetMainFrameMarks(std::function<bool()> exiting, std::function<bool()> signed_in);
bool IsMainFrameExiting();
bool IsMemberSignedIn();

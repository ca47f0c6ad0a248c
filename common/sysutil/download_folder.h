#pragma once

#include <string>

// The folder downloads go to while the user has chosen none: the desktop's
// download folder (XDG user dirs), else ~/Downloads, made when missing.
// Downloads are the user's: the program folder is no place for them (users
// of an installed product cannot write there, and it is shared by all of
// them), nor is the per-user data folder, which goes with the product when
// it is uninstalled. Ends with "/".
std::wstring DefaultDownloadFolder();

// True for a text that may be stored as the download folder: the absolute
// path of an existing folder (a trailing "/" allowed). Anything a user may
// leave in the path field that names no folder (the red placeholder of an
// emptied field among them) is not.
bool IsSavableDownloadFolder(const std::wstring& text);

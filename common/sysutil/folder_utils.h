#pragma once

// Folder and file helpers shared by the upload code and other parts of the
// desk program. Paths are the program's wide paths ("/" separated).

#include <string>
#include <vector>

// True when the path exists and is a folder (a link to a folder counts).
bool IsFolder(const std::wstring& path);

// Makes every missing folder of the path, parents first. A trailing "/" is
// ignored. True when the whole path is a folder afterwards.
bool CreateFolderPath(const std::wstring& path);

// Makes the one folder when nothing of that name exists: true when a folder
// of that name is there afterwards, false when it cannot be made or a file
// (or anything else that is not a folder) already holds the name.
bool EnsureFolder(const std::wstring& path);

// Deletes every file in the folder and, recursively, in every sub-folder
// whose name does not begin with "."; the folders themselves stay. Links are
// deleted as files, never followed, so nothing outside the folder goes. A
// missing folder does nothing.
void DeleteFilesRecursive(const std::wstring& folder);

// True when some element equals the text byte for byte.
bool ListContains(const std::vector<std::string>& list, const std::string& text);

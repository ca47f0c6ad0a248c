#pragma once

// The uninstaller's folder routines: copying its skin into the work folder,
// making folder chains and deleting folder trees. Paths are wide text with
// "/" as separator; every deletion is written to the uninstall log.

#include <string>

namespace mirel::uninstall {

// The folder for temporary files, ending with "/". False when there is none.
bool GetTempDirectory(std::wstring* path);

// Copies the source folder's files and folders into the target (made when
// missing), overwriting files of the same name. Folders whose names start
// with "." and symbolic links are left out. False when a folder of the
// source cannot be listed or a target folder cannot be made.
bool CopyDirectory(const std::wstring& source, const std::wstring& target);

// Makes the folder and every missing folder above it; true when it exists
// afterwards. A trailing "/" is ignored; "" and "/" give false.
bool CreateDirectoryPath(std::wstring path);

// Deletes the folder and everything in it, hidden entries included. A
// symbolic link is removed as a link, never followed: what it points to
// stays, also when the folder itself is a link. A missing folder counts as
// deleted. False when a folder cannot be listed, an entry cannot be deleted
// (the deletion of that folder stops there) or the folder stays.
bool DeleteDirectory(std::wstring path);

// True for an existing folder (a link to a folder counts).
bool DirectoryExists(const std::wstring& path);

}  // namespace mirel::uninstall

#pragma once

// The uninstaller's folder routines: copying its skin into the work folder,
// making folder chains and deleting folder trees. Paths are the system's
// bytes ("/" separated), taken and passed on exactly, so a name that is not
// UTF-8 names the very file it names on disk; every deletion is written to
// the uninstall log.

#include <string>
#include <vector>

namespace mirel::uninstall {

// The folder for temporary files, ending with "/". False when there is none.
bool GetTempDirectory(std::string* path);

// Copies the source folder's files and folders into the target (made when
// missing), overwriting files of the same name. Folders whose names start
// with "." and symbolic links are left out. False when a folder of the
// source cannot be listed, a target folder cannot be made or a file cannot
// be copied.
bool CopyDirectory(const std::string& source, const std::string& target);

// The names in a folder, without "." and ".."; false when it cannot be
// listed.
bool ListNames(const std::string& folder, std::vector<std::string>* names);

// Copies a regular file's bytes and permissions over the target, which is
// then whole or as it was. False when the source is no regular file or the
// copy cannot be made.
bool CopyRegularFile(const std::string& from, const std::string& to);

// Makes the folder and every missing folder above it; true when it exists
// afterwards. A trailing "/" is ignored; "" and "/" give false.
bool CreateDirectoryPath(std::string path);

// Deletes the folder and everything in it, hidden entries included. A
// symbolic link is removed as a link, never followed: what it points to
// stays, also when the folder itself is a link. A missing folder counts as
// deleted. The paths in `keep` (named as the walk names them: `path`, "/"
// and the names below it) stay with all they hold, and so do the folders on
// the way to them. False when a folder cannot be listed, an entry cannot be
// deleted (the deletion of that folder stops there) or the folder stays
// without being kept.
bool DeleteDirectory(std::string path, const std::vector<std::string>& keep = {});

enum class ReadResult { kRead, kMissing, kRefused };

// The bytes of a regular file of at most `maxBytes`. Nothing else is read
// or waited for: a pipe, device or folder in its place, or a larger file,
// is refused (kMissing when there is no such file).
ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string* bytes);

// Writes a file whole: into the file beside it (its name and ".new"),
// synced, then renamed over it, so a reader finds it whole or as it was. A
// link in the way of the file beside it is never followed. False, with
// errno as the failing call left it, when it cannot be written; the file
// beside it is removed then.
bool WriteFileWhole(const std::string& path, const std::string& text);

// True for an existing folder (a link to a folder counts).
bool DirectoryExists(const std::string& path);

}  // namespace mirel::uninstall

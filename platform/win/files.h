#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/last_error.h"

// Files and folders with the results of the Windows calls of the same names:
// a bool result, and on failure the thread's last-error code (GetLastError)
// set to a Windows code: ERROR_FILE_NOT_FOUND for a missing file,
// ERROR_PATH_NOT_FOUND when a folder on the way is missing,
// ERROR_ALREADY_EXISTS for an existing folder, ERROR_FILENAME_EXCED_RANGE for
// a name or path longer than the file system allows, ERROR_ACCESS_DENIED, ...
//
// Paths are wide text with "/" as separator. They reach the system as UTF-8.
// A zero character inside a path would cut it short as a C string is cut,
// so such a path names nothing: every call with it fails
// (ERROR_PATH_NOT_FOUND or ERROR_FILE_NOT_FOUND).
namespace win {

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The path as the system sees it (UTF-8), and back. Zero characters at the
// end (a buffer's terminator) are dropped; a path with one inside gives the
// empty text, which names nothing, never a shorter path.
std::string ToSystemPath(std::wstring_view path);
std::wstring FromSystemPath(std::string_view path);

// One folder; its parent must exist. An existing folder (or file) of the name
// fails with ERROR_ALREADY_EXISTS.
bool CreateDirectory(const std::wstring& path);
// Every missing folder of the path; true when the folder exists afterwards.
bool CreateDirectoryTree(const std::wstring& path);
// The same for a path already in the system's form (bytes as they are).
bool CreateSystemDirectoryTree(const std::string& path);
// For what only the user may read (a saved session): every missing folder
// of the path made with mode 0700, and the last folder, when it is the
// user's already, narrowed to 0700. True when the folder exists afterwards.
bool CreatePrivateDirectoryTree(const std::wstring& path);
// The file made readable and writable by the user only: created empty with
// mode 0600 when missing, narrowed to 0600 when it is the user's. Its
// content is left as it is. A symbolic link is not followed (the call fails).
bool MakeOwnerOnlyFile(const std::wstring& path);
// An empty folder.
bool RemoveDirectory(const std::wstring& path);
// True when a file or folder of the name exists.
bool PathFileExists(const std::wstring& path);
bool DeleteFile(const std::wstring& path);

// Renames a file or folder. Without MOVEFILE_REPLACE_EXISTING an existing
// target is never replaced (ERROR_ALREADY_EXISTS), also not by a race with
// another process. MOVEFILE_WRITE_THROUGH returns only once the rename is on
// disk. Moving between file systems fails with ERROR_NOT_SAME_DEVICE.
bool MoveFileEx(const std::wstring& from, const std::wstring& to, DWORD flags);

// Copies a file's bytes and permissions. The target appears whole or not at
// all; with failIfExists an existing target gives ERROR_FILE_EXISTS.
bool CopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists);

struct FileAttributeData {
    DWORD attributes = 0;            // FILE_ATTRIBUTE_* bits
    std::uint64_t size = 0;          // bytes; 0 for a folder
    std::int64_t lastWriteTime = 0;  // seconds since 1970-01-01 UTC
};

bool GetFileAttributesEx(const std::wstring& path, FileAttributeData* data);
// INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributes(const std::wstring& path);

// What ReadWholeFile reads at the most unless told otherwise.
inline constexpr std::uint64_t kReadWholeFileLimit = 64u << 20;

enum class FileLinks { kFollow, kRefuse };

// The whole content of a regular file of at most maxBytes. Anything else
// fails at once, without waiting for a writer and without holding more than
// maxBytes: a folder (ERROR_ACCESS_DENIED), a pipe, socket or device
// (ERROR_NOT_SUPPORTED), a larger file, also one that grows past the limit
// while it is read (ERROR_FILE_TOO_LARGE), and with FileLinks::kRefuse a
// symbolic link in the file's place (ERROR_CANT_RESOLVE_FILENAME).
bool ReadWholeFile(const std::wstring& path, std::string* bytes,
                   std::uint64_t maxBytes = kReadWholeFileLimit,
                   FileLinks links = FileLinks::kFollow);

// Replaces the file's content as one step: the bytes go to a new file in the
// same folder, which is flushed to disk and then renamed over the old one.
// Readers and a crash see the old or the new content, never a mix; on
// failure the old file is untouched. An existing file keeps its permissions;
// a symbolic link is followed, not replaced.
bool WriteFileAtomic(const std::wstring& path, std::string_view bytes);

// The new files of WriteFileAtomic and CopyFile are named
// ".~mirel.<process id>.<n>" in the target's folder; a process killed while
// it writes leaves one behind. This removes those of the folder whose
// process no longer runs: the user's own regular files of exactly that
// name, never through a link, never another process' file in flight. The
// names removed, for the caller's log.
std::vector<std::string> RemoveStaleTempFiles(const std::wstring& folder);

// Which files of a folder RemoveOwnFiles may remove: those whose name
// `wanted` takes, of any size or only empty ones.
enum class FileSize { kAny, kEmpty };

// Removes the files of the folder (not of its subfolders) whose name
// `wanted` takes: only the user's own regular files, never through a link,
// with kEmpty only those that hold no byte. The names removed.
std::vector<std::string> RemoveOwnFiles(const std::wstring& folder, FileSize size,
                                        const std::function<bool(std::string_view name)>& wanted);

}  // namespace win

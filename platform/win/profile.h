#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/last_error.h"

// Profile (INI) files with the semantics of the Windows profile functions
// that the desk code relies on. The file format and its encoding (UTF-8, or
// GBK for a line that is not valid UTF-8) are described in ini_document.h.
//
// Reads never fail loudly: a missing, unreadable or malformed file gives the
// default, with the last-error code telling why (ERROR_FILE_NOT_FOUND also
// for a missing section or key, as on Windows).
//
// Writes replace the file in one step (a new file renamed over the old one),
// so no reader and no crash ever sees a half-written file, and they are
// serialised between threads and processes by a lock on the file's folder.
namespace win {

// The value of key in section; def (null: empty), without trailing blanks,
// when there is none. Section and key must not be null.
std::wstring GetPrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                                     const std::wstring& path);

// The value's leading decimal integer (with an optional sign; 0 when the
// value does not start with one; clamped to the int range); def when the key
// is missing.
int GetPrivateProfileInt(const wchar_t* section, const wchar_t* key, int def,
                         const std::wstring& path);
// The same reading of a value already read.
int ProfileIntFromText(std::wstring_view value);

// Sets key in section to value, creating the file and the section when
// needed. A null key removes the whole section; a null value removes the key
// (removing what is not there succeeds and creates no file). Fails with
// ERROR_INVALID_PARAMETER for text that would change the file's structure (a
// line break anywhere, "]" in a section name, "=" in a key), with
// ERROR_INVALID_DATA for a file that cannot be read for sure (a section or
// entry line neither UTF-8 nor GBK, ini::Document::IsCertain), and with the
// system's reason (ERROR_PATH_NOT_FOUND for a missing folder, ...) when the
// file cannot be read or written (ERROR_FILE_TOO_LARGE for a file of more
// than maxBytes, or one the change would take past maxBytes); the file is
// then unchanged.
bool WritePrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                               const std::wstring& path,
                               std::uint64_t maxBytes = kReadWholeFileLimit);

// One key of a write of several: its section, its key and its value.
struct ProfileEntry {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

// Sets every key of `entries`, in their order, in one replacement of the
// file: all of them or, with the same errors as WritePrivateProfileString
// (the size bound checked for the file with all of them), none; the file is
// then unchanged. Keys that already hold their values write nothing.
bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries, const std::wstring& path,
                                std::uint64_t maxBytes = kReadWholeFileLimit);

// The names of the sections, and of the keys of one section, in file order.
std::vector<std::wstring> GetPrivateProfileSectionNames(const std::wstring& path);
std::vector<std::wstring> GetPrivateProfileKeyNames(const wchar_t* section,
                                                    const std::wstring& path);

}  // namespace win

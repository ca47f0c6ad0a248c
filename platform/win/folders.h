#pragma once

#include <string>

// The special folders the programs use, from the XDG base folders and /proc.
// None of these queries creates a folder. The "System" forms give the path
// as the system has it (bytes, not necessarily UTF-8), for callers that must
// name exactly that folder; the wide forms are those bytes read as UTF-8.
namespace win {

// The per-user data folder (Windows' local application data): $XDG_DATA_HOME
// when it is an absolute path, else ~/.local/share. No trailing "/".
std::wstring GetLocalAppDataFolder();
std::string GetLocalAppDataSystemFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. No trailing "/".
std::wstring GetUserConfigFolder();
std::string GetUserConfigSystemFolder();

// The folder for temporary files: $TMPDIR when it is an absolute path, else
// /tmp. Ends with "/", as Windows' GetTempPath does.
std::wstring GetTempPath();
std::string GetTempSystemPath();

// The full path of the running executable; empty when it cannot be read.
std::wstring GetModuleFileName();
std::string GetModuleSystemFileName();

// The program folder: the folder of the running executable, no trailing "/".
// The installed product keeps config/, skin/ and its helper programs there.
std::wstring GetModuleFolder();

// A folder of this user's own for the programs' rendezvous files (sockets,
// locks): "<$XDG_RUNTIME_DIR>/<name>", or "/tmp/<name>-<uid>" without one.
// Made with mode 0700 and refused (empty result) when it exists but is not
// private to this user, since another user could otherwise plant files there.
// Unlike the queries above, this one creates the folder.
std::string GetPrivateRuntimeFolder(const std::string& name);

// Tests only: makes GetModuleFolder return another folder (an empty text
// restores the real one), so a test can lay out a program folder of its own.
void OverrideModuleFolderForTest(const std::wstring& folder);

}  // namespace win

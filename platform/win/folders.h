#pragma once

#include <string>

// The special folders the programs use, from the XDG base folders and /proc.
// None of these queries creates a folder.
namespace win {

// The per-user data folder (Windows' local application data): $XDG_DATA_HOME
// when it is an absolute path, else ~/.local/share. No trailing "/".
std::wstring GetLocalAppDataFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. No trailing "/".
std::wstring GetUserConfigFolder();

// The folder for temporary files: $TMPDIR when it is an absolute path, else
// /tmp. Ends with "/", as Windows' GetTempPath does.
std::wstring GetTempPath();

// The full path of the running executable; empty when it cannot be read.
std::wstring GetModuleFileName();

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

#pragma once

#include <string>

// The special folders the programs use, from the XDG base folders and /proc.
// None of these queries creates a folder.
namespace win {

// The per-user data folder (Windows' local application data): $XDG_DATA_HOME
// when it is an absolute path, else ~/.local/share. No trailing "/".
std::wstring GetLocalAppDataFolder();

// The folder for temporary files: $TMPDIR when it is an absolute path, else
// /tmp. Ends with "/", as Windows' GetTempPath does.
std::wstring GetTempPath();

// The full path of the running executable; empty when it cannot be read.
std::wstring GetModuleFileName();

// The program folder: the folder of the running executable, no trailing "/".
// The installed product keeps config/, skin/ and its helper programs there.
std::wstring GetModuleFolder();

// Tests only: makes GetModuleFolder return another folder (an empty text
// restores the real one), so a test can lay out a program folder of its own.
void OverrideModuleFolderForTest(const std::wstring& folder);

}  // namespace win

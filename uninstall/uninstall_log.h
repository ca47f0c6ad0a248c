#pragma once

// The uninstall log: "MRUnInstall.log" in the folder "MRDKLog" of the
// temporary folder, UTF-16LE text that starts with a byte-order mark, one
// entry a line: the local time, two spaces, the message, "\r\n".
//
// Both stages and the worker thread write to it; every entry is written
// under an exclusive lock on the file, taken on a descriptor of its own, so
// entries of two threads or of the two stages never mix. A log that cannot be
// written loses its entries without a word: the uninstall goes on.

#include <string>

namespace mirel::uninstall {

// printf-style with a wide format; wide text arguments take "%ls". The
// message is cut after 1023 characters.
void WriteLog(const wchar_t* format, ...);

// The local time as "YYYY-MM-DD hh:mm:ss".
std::wstring FormatLogTime();

// The log file's path, the system's bytes (the folder is not made by this
// call).
std::string LogFilePath();

}  // namespace mirel::uninstall

#pragma once

// The desktop entry format's rules for what the programs write into an
// entry's Exec key (the autostart entry, the uninstaller's finishing entry):
// every argument is quoted, so that no byte of a path can end the argument,
// the key or the line, or read as a field code.

#include <string>

// One argument of an Exec key: in double quotes, with the characters the
// format reserves inside quotes (" ` $ \) escaped, and "%" doubled (the
// launcher expands field codes inside quotes too). UTF-8.
std::string QuoteExecArgument(const std::string& argument);

// A value written as a string key's text by hand (not through GKeyFile,
// which escapes on its own): "\", line breaks, tabs and carriage returns
// as the format's escapes, so the value stays on its one line.
std::string EscapeEntryValue(const std::string& value);

#pragma once

#include <string>
#include <string_view>

// The system's major version as the program's callers read it: 6 or more
// is a current system (Windows Vista onwards), less an old one. Every Linux
// system the program runs on offers what they then look for, whatever its
// kernel's own number (a 4.x or 5.x kernel would read as old), so on Linux
// the answer is always this value, that of the current Windows.
inline constexpr unsigned int kCurrentSystemMajorVersion = 10;

// Writes kCurrentSystemMajorVersion to `major`; true (it cannot fail).
bool GetOsMajorVersion(unsigned int& major);

// The system version for display and reports, in the shape
// "<name> Build:<number> <release>": the distribution's name from
// os-release, the kernel's patch level as build number, the kernel release.
std::wstring GetOsVersionText();

// The text from os-release content and a kernel release string
// ("6.1.0-13-amd64"); GetOsVersionText feeds it the running system's.
std::wstring ComposeOsVersionText(std::string_view osRelease, std::string_view kernelRelease);

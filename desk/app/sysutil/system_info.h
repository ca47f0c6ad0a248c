#pragma once

#include <string>
#include <string_view>

// The running system's major version: the kernel's major version number.
// False, major unchanged, when it cannot be read. The first answer is kept.
bool GetOsMajorVersion(unsigned int& major);

// The system version for display and reports, in the shape
// "<name> Build:<number> <release>": the distribution's name from
// os-release, the kernel's patch level as build number, the kernel release.
std::wstring GetOsVersionText();

// The text from os-release content and a kernel release string
// ("6.1.0-13-amd64"); GetOsVersionText feeds it the running system's.
std::wstring ComposeOsVersionText(std::string_view osRelease, std::string_view kernelRelease);

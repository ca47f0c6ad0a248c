/*
 * Builds the version text from the distribution's os-release file, read whole from the first of
 * its two usual places, and the kernel release from uname. OsReleaseValue picks out one key's
 * value without its quoting, ParseRelease splits the kernel release into up to three numbers, and
 * ComposeOsVersionText joins the name, the patch level and the release into one wide text from
 * UTF-8.
 */
#include "common/sysutil/system_info.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win/codepage.h"

namespace {

// The value of KEY=VALUE in os-release content, without its quotes.
std::string OsReleaseValue(std::string_view content, std::string_view key) {
    std::istringstream lines{std::string(content)};
    std::string line;
    while (std::getline(lines, line)) {
        // The key must be followed at once by "=", so looking for "NAME" does not take a line
        // "NAME_ID=x".
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 ||
            line[key.size()] != '=') {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        // Quotes are removed only as a matching pair at both ends: a value in double quotes loses
        // them, while a lone opening quote stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // Shell quoting: a backslash takes the next character as it is.
        std::string plain;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            plain += value[i];
        }
        // The first matching line wins; a later repeat of the key is not read.
        return plain;
    }
    return {};
}

std::string ReadOsRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        if (in) {
            std::stringstream content;
            content << in.rdbuf();
            return content.str();
        }
    }
    return {};
}

// The numbers of "major.minor.patch-..." (missing ones are 0).
void ParseRelease(std::string_view release, unsigned long numbers[3]) {
    std::string text(release);
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        numbers[i] = 0;
    }
    // For "6.1.55-rt" this reads 6, 1 and 55; for "5.10" the third number stays 0; a text that
    // does not start with a digit leaves all three at 0.
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
        char* end = nullptr;
        numbers[i] = std::strtoul(p, &end, 10);
        p = end;
        if (*p != '.') {
            break;
        }
        ++p;
    }
}

}  // namespace

bool GetOsMajorVersion(unsigned int& major) {
    major = kCurrentSystemMajorVersion;
    return true;
}

std::wstring ComposeOsVersionText(std::string_view osRelease, std::string_view kernelRelease) {
    std::string name = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (name.empty()) {
        name = OsReleaseValue(osRelease, "NAME");
        std::string version = OsReleaseValue(osRelease, "VERSION");
        if (!name.empty() && !version.empty()) {
            name += " " + version;
        }
    }
    if (name.empty()) {
        name = "Linux";
    }
    // Windows shows its build number here; the nearest thing a kernel
    // release carries is its patch level ("6.1.55" gives 55).
    unsigned long numbers[3];
    ParseRelease(kernelRelease, numbers);
    char build[32];
    std::snprintf(build, sizeof(build), " Build:%d ", static_cast<int>(numbers[2]));
    return win::MultiByteToWide(win::CodePage::Utf8, name + build + std::string(kernelRelease));
}

std::wstring GetOsVersionText() {
    struct utsname name;
    // A failed uname gives an empty release, which parses to build number 0.
    std::string release = uname(&name) == 0 ? name.release : "";
    return ComposeOsVersionText(ReadOsRelease(), release);
}

/*
 * Resolves a named deployment setting by trying a MIREL_-prefixed environment variable, then the
 * [Mirel] section of config/mirel.ini beside the executable, then the caller's built-in value;
 * IsDebugEnabled reads "debug" through it.
 */
#include "platform/win/settings.h"

#include <cctype>
#include <cstdlib>

#include "platform/win/codepage.h"
#include "platform/win/folders.h"
#include "platform/win/last_error.h"
#include "platform/win/profile.h"

namespace mirel {

namespace {

// Each byte is upper-cased through unsigned char, so "ca_file" becomes "MIREL_CA_FILE" and bytes
// above 127 stay valid input to toupper.
std::string EnvironmentName(std::string_view name) {
    std::string env = "MIREL_";
    for (char c : name) {
        env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return env;
}

std::string FromConfigFile(std::string_view name) {
    std::wstring folder = win::GetModuleFolder();
    if (folder.empty()) {
        return {};
    }
    std::wstring key = win::MultiByteToWide(win::CodePage::Utf8, name);
    std::wstring value =
        win::GetPrivateProfileString(L"Mirel", key.c_str(), L"", folder + L"/config/mirel.ini");
    return win::WideToMultiByte(win::CodePage::Utf8, value);
}

}  // namespace

std::string GetSetting(std::string_view name, std::string_view builtin) {
    if (const char* value = std::getenv(EnvironmentName(name).c_str()); value && *value) {
        return value;
    }
    // The profile read sets its own last-error code, ERROR_FILE_NOT_FOUND for a missing key, so
    // the caller's code is saved and restored around it.
    win::DWORD savedError = win::GetLastError();
    std::string configured = FromConfigFile(name);
    win::SetLastError(savedError);
    if (!configured.empty()) {
        return configured;
    }
    return std::string(builtin);
}

bool IsDebugEnabled() {
    // Only these four exact lowercase spellings count as on; "TRUE" or "2" reads as off.
    std::string value = GetSetting("debug", "0");
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

}  // namespace mirel

#include "platform/win/settings.h"

#include <cctype>
#include <cstdlib>

namespace mirel {

namespace {

std::string EnvironmentName(std::string_view name) {
    std::string env = "MIREL_";
    for (char c : name) {
        env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return env;
}

}  // namespace

std::string GetSetting(std::string_view name, std::string_view builtin) {
    if (const char* value = std::getenv(EnvironmentName(name).c_str()); value && *value) {
        return value;
    }
    return std::string(builtin);
}

bool IsDebugEnabled() {
    std::string value = GetSetting("debug", "0");
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

}  // namespace mirel

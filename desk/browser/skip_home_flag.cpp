/*
 * Saves the skip-home choice through the user's settings, and when saving fails logs the settings
 * file's path and the system error code.
 */
#include "desk/browser/skip_home_flag.h"

#include "common/settings/user_settings.h"
#include "desk/browser/bridge_log.h"
#include "platform/win/files.h"

bool WriteSkipHomeFlag(UserSettings& settings, bool skip) {
    if (settings.SetSkipHome(skip)) {
        return true;
    }
    BridgeLog(BridgeLogLevel::kWarn, "the skip-home choice could not be saved in %s (error %u)",
              win::ToSystemPath(settings.Path()).c_str(),
              static_cast<unsigned>(win::GetLastError()));
    return false;
}

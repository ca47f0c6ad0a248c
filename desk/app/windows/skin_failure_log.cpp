/*
 * Routes every skin-building failure that DuiLib reports to the "DuiLib" log, as an error naming
 * the skin.
 */
#include "desk/app/windows/skin_failure_log.h"

#include "desk/app/logger/logger.h"
#include "platform/duilib/window_impl_base.h"

void InstallSkinFailureLog() {
    DuiLib::SetSkinFailureReporter([](const DuiLib::CDuiString& skin) {
        LogError(GetLogger(L"DuiLib"), L"Create xml= %ls filed!", skin.c_str());
    });
}

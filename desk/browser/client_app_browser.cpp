// The application object's work in the program's own process.

#include "desk/browser/client_app.h"
#include "desk/browser/web_process_crash.h"
#include "desk/core/crash/crash_dump.h"
#include "platform/win/settings.h"

void ClientApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
    // Web processes do not read the program's settings; they get the
    // service root (which pages may use the bridge) from here, and how the
    // program writes its crash dumps.
    extra_info->SetString(0, mirel::GetSetting("service_root", "http://127.0.0.1"));
    extra_info->SetList(
        1, CrashHandlerConfigList(mirel::MakeCrashHandlerConfig(mirel::MakeCrashDumpContext())));
}

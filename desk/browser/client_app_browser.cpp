// The application object's work in the program's own process.

#include "desk/browser/client_app.h"
#include "platform/win/settings.h"

void ClientApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) {
    // Web processes do not read the program's settings; they get the
    // service root (which pages may use the bridge) from here.
    extra_info->SetString(0, mirel::GetSetting("service_root", "http://127.0.0.1"));
}

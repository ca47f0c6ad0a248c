// MirelDesk's render side: the module the engine loads into each web
// process. It creates the application object there, as the program's entry
// does in its own process.

#include "desk/browser/client_app.h"
#include "desk/browser/web_process_crash.h"
#include "platform/cef/cef_render_entry.h"

namespace {

// As the module loads: the engine's script runtime sets up its own fault
// handler later and puts it on top of this one.
const bool g_CrashHandlerInstalled = InstallWebProcessCrashHandler();

}  // namespace

CEF_RENDER_PROCESS_ENTRY() {
    return CefExecuteProcess(args, new ClientApp(), nullptr);
}

// Web processes start no web processes of their own.
void ClientApp::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> /*extra_info*/) {}

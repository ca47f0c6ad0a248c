#pragma once

// The entry of a program's render-side module. The engine loads the module
// into each of its web processes and calls the entry there; the entry plays
// the part of a sub-process's main: it creates the application object and
// hands it to CefExecuteProcess.
//
//   CEF_RENDER_PROCESS_ENTRY() {
//       return CefExecuteProcess(args, new ClientApp(), nullptr);
//   }
//
// Inside the body, `args` is the process's CefMainArgs.

#include "platform/cef/cef_app.h"

int CefRenderProcessMain(const CefMainArgs& args);

#define CEF_RENDER_PROCESS_ENTRY()                                                           \
    extern "C" __attribute__((visibility("default"))) void                                   \
    webkit_web_extension_initialize_with_user_data(void* extension, const void* user_data) { \
        CefMainArgs args;                                                                    \
        args.web_extension = extension;                                                      \
        args.extension_user_data = user_data;                                                \
        CefRenderProcessMain(args);                                                          \
    }                                                                                        \
    int CefRenderProcessMain(const CefMainArgs& args)

/*
 * Parses an argument vector into a program name, a map of switches and a list of plain arguments,
 * and keeps one process-wide command line behind a mutex. InitFromArgv resets all three parts
 * before parsing, so calling it again replaces earlier contents rather than merging with them.
 */
#include "platform/cef/cef_command_line.h"

#include <mutex>

namespace {

// Guards only the g_global pointer; the command line object it points to is not locked by it.
std::mutex g_global_mutex;
CefRefPtr<CefCommandLine> g_global;

}  // namespace

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
    return new CefCommandLine();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
    std::lock_guard<std::mutex> lock(g_global_mutex);
    return g_global;
}

void CefCommandLine::SetGlobal(CefRefPtr<CefCommandLine> command_line) {
    std::lock_guard<std::mutex> lock(g_global_mutex);
    g_global = command_line;
}

void CefCommandLine::InitFromArgv(int argc, const char* const* argv) {
    program_.clear();
    switches_.clear();
    arguments_.clear();
    if (argc <= 0 || !argv) {
        return;
    }
    program_ = CefString(argv[0] ? argv[0] : "");
    bool switches_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // A bare "--" ends switch parsing: every later argument, even one starting with "--", goes
        // to arguments_, and the "--" itself is dropped.
        if (!switches_done && arg == "--") {
            switches_done = true;
            continue;
        }
        // Needs more than two characters, so "--" alone never lands here. Example: "--lang=de"
        // stores switch "lang" with value "de", "--debug" stores "debug" with an empty value, and
        // a repeated switch keeps its last value. Single-dash arguments stay plain arguments.
        if (!switches_done && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string body = arg.substr(2);
            size_t eq = body.find('=');
            if (eq == std::string::npos) {
                switches_[CefString(body)] = CefString();
            } else {
                switches_[CefString(body.substr(0, eq))] = CefString(body.substr(eq + 1));
            }
            continue;
        }
        arguments_.push_back(CefString(arg));
    }
}

// A missing switch and a switch given without "=" both give an empty string, so the result alone
// cannot tell them apart.
CefString CefCommandLine::GetSwitchValue(const CefString& name) {
    auto it = switches_.find(name);
    return it == switches_.end() ? CefString() : it->second;
}

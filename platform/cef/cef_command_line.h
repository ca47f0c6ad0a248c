#pragma once

// The program's command line as switches ("--name=value" or "--name") and
// plain arguments.

#include <map>
#include <vector>

#include "platform/cef/cef_types.h"

class CefCommandLine : public CefBase {
public:
    typedef std::vector<CefString> ArgumentList;
    typedef std::map<CefString, CefString> SwitchMap;

    static CefRefPtr<CefCommandLine> CreateCommandLine();
    // The browser process's command line, from CefInitialize's arguments;
    // none before.
    static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

    void InitFromArgv(int argc, const char* const* argv);
    CefString GetProgram() { return program_; }
    bool HasSwitches() { return !switches_.empty(); }
    bool HasSwitch(const CefString& name) { return switches_.count(name) != 0; }
    CefString GetSwitchValue(const CefString& name);
    void GetSwitches(SwitchMap& switches) { switches = switches_; }
    void AppendSwitch(const CefString& name) { switches_[name] = CefString(); }
    void AppendSwitchWithValue(const CefString& name, const CefString& value) {
        switches_[name] = value;
    }
    bool HasArguments() { return !arguments_.empty(); }
    void GetArguments(ArgumentList& arguments) { arguments = arguments_; }
    void AppendArgument(const CefString& argument) { arguments_.push_back(argument); }

    // For the layer: sets the global command line.
    static void SetGlobal(CefRefPtr<CefCommandLine> command_line);

private:
    CefCommandLine() = default;
    CefString program_;
    SwitchMap switches_;
    ArgumentList arguments_;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};

#pragma once

// Script contexts and values of the render side, over the engine's
// JavaScriptCore. Everything here works only in a web process, on its main
// thread; in the browser process contexts are never current and the Create
// functions return none.
//
// A context belongs to one document of one frame. It stays valid until the
// frame gets a new document, the frame goes away or the page closes; values
// of a released context are no longer valid and calling them does nothing.

#include <vector>

#include "platform/cef/cef_types.h"

class CefBrowser;
class CefFrame;
class CefV8Exception;
class CefV8Handler;
class CefV8Value;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

class CefV8Context : public CefBase {
public:
    // The context whose script is running (inside a native function), or the
    // one entered last with Enter; none outside script.
    static CefRefPtr<CefV8Context> GetCurrentContext();
    static CefRefPtr<CefV8Context> GetEnteredContext();
    static bool InContext();

    virtual bool IsValid() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual CefRefPtr<CefFrame> GetFrame() = 0;
    // The context's global object (the page's window).
    virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
    // Makes this the current context for values created on this thread.
    virtual bool Enter() = 0;
    virtual bool Exit() = 0;
    virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
    // Evaluates the code; false with `exception` set when it throws.
    virtual bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval,
                      CefRefPtr<CefV8Exception>& exception) = 0;
};

// Native functions: Execute runs when script calls a function made by
// CefV8Value::CreateFunction or declared `native function` in an extension.
class CefV8Handler : public CefBase {
public:
    // True when the call was handled. A non-empty `exception` is thrown to
    // the script as an Error with that message; otherwise `retval` (or
    // undefined) is the result.
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                         const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                         CefString& exception) = 0;
};

class CefV8Exception : public CefBase {
public:
    virtual CefString GetMessage() = 0;
    virtual CefString GetSourceLine() = 0;
    virtual CefString GetScriptResourceName() = 0;
    virtual int GetLineNumber() = 0;
    virtual int GetStartPosition() = 0;
    virtual int GetEndPosition() = 0;
    virtual int GetStartColumn() = 0;
    virtual int GetEndColumn() = 0;
};

// The engine gives no stack trace objects to the layer: a trace has no frames.
class CefV8StackTrace : public CefBase {
public:
    virtual bool IsValid() = 0;
    virtual int GetFrameCount() = 0;
};

class CefV8Value : public CefBase {
public:
    static CefRefPtr<CefV8Value> CreateUndefined();
    static CefRefPtr<CefV8Value> CreateNull();
    static CefRefPtr<CefV8Value> CreateBool(bool value);
    static CefRefPtr<CefV8Value> CreateInt(int32_t value);
    static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
    static CefRefPtr<CefV8Value> CreateDouble(double value);
    static CefRefPtr<CefV8Value> CreateString(const CefString& value);
    static CefRefPtr<CefV8Value> CreateArray(int length);
    static CefRefPtr<CefV8Value> CreateFunction(const CefString& name,
                                                CefRefPtr<CefV8Handler> handler);

    virtual bool IsValid() = 0;
    virtual bool IsUndefined() = 0;
    virtual bool IsNull() = 0;
    virtual bool IsBool() = 0;
    // A number whose value is a 32-bit integer (and not -0).
    virtual bool IsInt() = 0;
    virtual bool IsUInt() = 0;
    // Any number.
    virtual bool IsDouble() = 0;
    virtual bool IsDate() = 0;
    virtual bool IsString() = 0;
    virtual bool IsObject() = 0;
    virtual bool IsArray() = 0;
    virtual bool IsFunction() = 0;
    // The same script value (for objects: the same object).
    virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;
    virtual bool GetBoolValue() = 0;
    virtual int32_t GetIntValue() = 0;
    virtual uint32_t GetUIntValue() = 0;
    virtual double GetDoubleValue() = 0;
    virtual CefString GetStringValue() = 0;

    // The exception thrown by the last ExecuteFunction call on this value.
    virtual bool HasException() = 0;
    virtual CefRefPtr<CefV8Exception> GetException() = 0;
    virtual bool ClearException() = 0;

    virtual bool HasValue(const CefString& key) = 0;
    virtual bool HasValue(int index) = 0;
    virtual bool DeleteValue(const CefString& key) = 0;
    virtual bool DeleteValue(int index) = 0;
    virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
    virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
    virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                          cef_v8_propertyattribute_t attribute) = 0;
    virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
    virtual bool GetKeys(std::vector<CefString>& keys) = 0;
    // Arrays only.
    virtual int GetArrayLength() = 0;
    // Functions only.
    virtual CefString GetFunctionName() = 0;
    virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
    // Calls the function with `object` as `this` (none: the global object).
    // Returns the result, or none when the function threw (HasException).
    virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                  const CefV8ValueList& arguments) = 0;
    virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                             CefRefPtr<CefV8Value> object,
                                                             const CefV8ValueList& arguments) = 0;
};

// Registers script code that runs in every new context of the web process
// before the page's own scripts. Inside it, `native function NAME();` binds
// NAME to the handler: calling NAME runs handler->Execute("NAME", ...).
// Call from OnWebKitInitialized.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);

// Script contexts and values exist only in web processes; in the browser
// process there is never a current context and nothing can be created.

#include "platform/cef/cef_v8.h"

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
    return nullptr;
}
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
    return nullptr;
}
bool CefV8Context::InContext() {
    return false;
}

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString&) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int) {
    return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString&, CefRefPtr<CefV8Handler>) {
    return nullptr;
}

bool CefRegisterExtension(const CefString&, const CefString&, CefRefPtr<CefV8Handler>) {
    return false;
}

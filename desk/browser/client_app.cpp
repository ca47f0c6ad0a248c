/*
 * Serves as the application object in both the program and each web process. In the program it
 * only limits cookies to http and https. In a web process it registers the "v8/app" script
 * extension, whose native handler first checks that the program serves the calling page, then
 * either sends a page message to the program or records or removes page callbacks keyed by message
 * name and browser id. Render events fan out to the delegates created in the constructor. Messages
 * from the program go to those delegates first and then to a matching page callback, and callbacks
 * are dropped when their script context is released.
 */
#include "desk/browser/client_app.h"

#include <string>

#include "desk/browser/bridge_log.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/page_origin.h"
#include "desk/browser/value_conversion.h"
#include "desk/browser/web_process_crash.h"
#include "platform/cef/cef_cookie.h"

namespace {

// The native side of the "v8/app" extension.
class ClientAppExtensionHandler : public CefV8Handler {
public:
    // Holds a reference to the app for as long as the extension keeps this handler.
    explicit ClientAppExtensionHandler(CefRefPtr<ClientApp> client_app) : client_app_(client_app) {}

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                 const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                 CefString& exception) override {
        // Returning true with the exception text set makes the page's call throw that text instead
        // of returning.
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
        if (!browser) {
            exception = "Invalid method arguments";
            return true;
        }
        // Checked before the method name is looked at, so a page the program does not serve can
        // neither send messages nor register callbacks.
        if (!client_app_->Origin().PageMayUseBridge(context)) {
            exception = "The program does not serve this page";
            return true;
        }
        bool handled = false;
        if (name == "sendMessage") {
            handled = SendMessage(context->GetFrame(), arguments, exception);
        } else if (name == "setMessageCallback") {
            // Needs exactly a string and then a function; any other shape leaves handled false and
            // ends in the generic exception.
            if (arguments.size() == 2 && arguments[0]->IsString() && arguments[1]->IsFunction()) {
                // std::map::insert leaves an existing entry in place, so a second registration for
                // the same name and browser keeps the first callback.
                client_app_->SetMessageCallback(arguments[0]->GetStringValue().ToString(),
                                                browser->GetIdentifier(), context, arguments[1]);
                handled = true;
            }
        } else if (name == "removeMessageCallback") {
            if (arguments.size() == 1 && arguments[0]->IsString()) {
                bool removed = client_app_->RemoveMessageCallback(
                    arguments[0]->GetStringValue().ToString(), browser->GetIdentifier());
                // Tells the page whether an entry was there to remove.
                retval = CefV8Value::CreateBool(removed);
                handled = true;
            }
        }
        // A more specific exception already set by SendMessage is kept.
        if (!handled && exception.empty()) {
            exception = "Invalid method arguments";
        }
        return true;
    }

private:
    // Sent on behalf of the page's frame, so that the program can check
    // whose message it is.
    static bool SendMessage(CefRefPtr<CefFrame> frame, const CefV8ValueList& arguments,
                            CefString& exception) {
        // A second argument that is not an array is not an error: the message is then sent with an
        // empty argument list.
        if ((arguments.size() != 1 && arguments.size() != 2) || !arguments[0]->IsString() ||
            !frame) {
            return false;
        }
        CefString message_name = arguments[0]->GetStringValue();
        if (message_name.empty()) {
            return false;
        }
        // Names the program keeps for itself are refused, so a page cannot send a message under
        // one of them.
        if (IsRenderSideMessage(message_name.ToString())) {
            BridgeRefusal("page message \"%s\" refused: the program keeps the name for itself",
                          message_name.c_str());
            exception = "The program keeps this message name for itself";
            return false;
        }
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(message_name);
        if (arguments.size() == 2 && arguments[1]->IsArray()) {
            // Past the depth or value limits the whole message is dropped; nothing is partly sent.
            if (!CopyV8ArrayToList(arguments[1], message->GetArgumentList())) {
                BridgeRefusal(
                    "page message \"%s\" refused: its array nests more than %d deep or "
                    "holds more than %zu values",
                    message_name.c_str(), kMaxPageListDepth, kMaxPageValues);
                exception = "Invalid method arguments";
                return false;
            }
        }
        frame->SendProcessMessage(PID_BROWSER, message);
        return true;
    }

    CefRefPtr<ClientApp> client_app_;
    IMPLEMENT_REFCOUNTING(ClientAppExtensionHandler);
};

}  // namespace

// The extension's script creates app only if it does not exist yet; each wrapper declares a native
// function whose name is the one Execute compares, and it passes the page's arguments through
// unchanged.
const char kAppExtensionCode[] =
    "var app;if (!app)  app = {};(function() {  app.sendMessage = function(name, arguments) {    "
    "native function sendMessage();    return sendMessage(name, arguments);  };  "
    "app.setMessageCallback = function(name, callback) {    native function "
    "setMessageCallback();    return setMessageCallback(name, callback);  };  "
    "app.removeMessageCallback = function(name) {    native function removeMessageCallback();"
    "    return removeMessageCallback(name);  };})();";

// The three factories fill the delegate set; the cookie schemes are stored here and applied later
// in OnContextInitialized.
ClientApp::ClientApp() {
    CreateRenderDelegates(render_delegates_);
    CreateDomRenderDelegate(render_delegates_);
    CreateRenderDelegateJs(render_delegates_);
    cookieable_schemes_.push_back("http");
    cookieable_schemes_.push_back("https");
}

void ClientApp::SetMessageCallback(const std::string& message_name, int browser_id,
                                   CefRefPtr<CefV8Context> context,
                                   CefRefPtr<CefV8Value> function) {
    // Keyed by name and browser, so two browsers in the same web process can each register the
    // same message name.
    callback_map_.insert(std::make_pair(std::make_pair(message_name, browser_id),
                                        std::make_pair(context, function)));
}

bool ClientApp::RemoveMessageCallback(const std::string& message_name, int browser_id) {
    return callback_map_.erase(std::make_pair(message_name, browser_id)) != 0;
}

void ClientApp::OnContextInitialized() {
    // Runs in the program; after this the global cookie manager accepts cookies only for the
    // listed schemes.
    if (CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager()) {
        manager->SetSupportedSchemes(cookieable_schemes_);
    }
}

void ClientApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
    // The web process reads the service root and how to write its crash
    // dumps from the program's start-up data (see OnRenderProcessThreadCreated).
    if (extra_info && extra_info->GetType(0) == VTYPE_STRING) {
        bridge_origin_.SetBridgeServiceRoot(extra_info->GetString(0).ToString());
    }
    if (extra_info && extra_info->GetType(1) == VTYPE_LIST) {
        ConfigureWebProcessCrashHandler(extra_info->GetList(1));
    }
    // The delegates run after the origin and crash handler are set up, so they already see the
    // service root.
    for (auto& delegate : render_delegates_) {
        delegate->OnRenderThreadCreated(this, extra_info);
    }
}

void ClientApp::OnWebKitInitialized() {
    // Registered once per web process, before any page script runs.
    CefRegisterExtension("v8/app", kAppExtensionCode, new ClientAppExtensionHandler(this));
    for (auto& delegate : render_delegates_) {
        delegate->OnWebKitInitialized(this);
    }
}

void ClientApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
    for (auto& delegate : render_delegates_) {
        delegate->OnBrowserCreated(this, browser);
    }
}

void ClientApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
    for (auto& delegate : render_delegates_) {
        delegate->OnBrowserDestroyed(this, browser);
    }
}

CefRefPtr<CefLoadHandler> ClientApp::GetLoadHandler() {
    for (auto& delegate : render_delegates_) {
        // The first delegate that returns a handler wins; which one comes first follows the set's
        // ordering.
        if (CefRefPtr<CefLoadHandler> handler = delegate->GetLoadHandler(this)) {
            return handler;
        }
    }
    return nullptr;
}

bool ClientApp::OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request,
                                   cef_navigation_type_t navigation_type, bool is_redirect) {
    for (auto& delegate : render_delegates_) {
        // The first delegate that returns true cancels the navigation, and the delegates after it
        // are not asked.
        if (delegate->OnBeforeNavigation(this, browser, frame, request, navigation_type,
                                         is_redirect)) {
            return true;
        }
    }
    return false;
}

void ClientApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
    for (auto& delegate : render_delegates_) {
        delegate->OnContextCreated(this, browser, frame, context);
    }
}

void ClientApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefV8Context> context) {
    for (auto& delegate : render_delegates_) {
        delegate->OnContextReleased(this, browser, frame, context);
    }
    // After the delegates have run, every callback whose context is the released one is erased, so
    // no callback is entered once its context is gone.
    for (auto it = callback_map_.begin(); it != callback_map_.end();) {
        if (it->second.first->IsSame(context)) {
            it = callback_map_.erase(it);
        } else {
            ++it;
        }
    }
}

void ClientApp::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefV8Context> context,
                                    CefRefPtr<CefV8Exception> exception,
                                    CefRefPtr<CefV8StackTrace> stackTrace) {
    for (auto& delegate : render_delegates_) {
        delegate->OnUncaughtException(this, browser, frame, context, exception, stackTrace);
    }
    std::wstring text = exception->GetMessage().ToWString();
    text += L"Js行号:";
    text += std::to_wstring(exception->GetLineNumber());
    text += L"\n";
    text += exception->GetScriptResourceName().ToWString();

    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kUncaughtExceptionMessage);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, text);
    // The text travels inside a nested list at index 0 of the message's arguments.
    message->GetArgumentList()->SetList(0, list);
    browser->SendProcessMessage(PID_BROWSER, message);
}

void ClientApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefDOMNode> node) {
    for (auto& delegate : render_delegates_) {
        delegate->OnFocusedNodeChanged(this, browser, frame, node);
    }
}

bool ClientApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                         CefRefPtr<CefProcessMessage> message) {
    for (auto& delegate : render_delegates_) {
        // The delegates see each message first; the first one that returns true consumes it.
        if (delegate->OnProcessMessageReceived(this, browser, source_process, message)) {
            return true;
        }
    }
    // With no callbacks registered, the lookup is skipped altogether.
    if (callback_map_.empty()) {
        return false;
    }
    return CallMessageCallback(browser, message);
}

bool ClientApp::CallMessageCallback(CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefProcessMessage> message) {
    std::string name = message->GetName().ToString();
    // Only an exact match of both name and browser id finds a callback; messages for other
    // browsers of this process do not reach it.
    auto it = callback_map_.find(std::make_pair(name, browser->GetIdentifier()));
    if (it == callback_map_.end()) {
        return false;
    }
    // Held here: the callback may remove its own entry.
    CefRefPtr<CefV8Context> context = it->second.first;
    CefRefPtr<CefV8Value> callback = it->second.second;
    // If the context cannot be entered, the message counts as not handled.
    if (!context->Enter()) {
        return false;
    }
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    CefV8ValueList arguments;
    arguments.push_back(CefV8Value::CreateString(name));
    // The array is sized to the list and filled from it; the callback is called as (name, array).
    CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(static_cast<int>(list->GetSize()));
    CopyListToV8Array(list, array);
    arguments.push_back(array);
    // A null receiver means the callback runs with the global object as this; the message counts
    // as handled only when the callback returns the boolean true, and a truthy value such as 1
    // does not.
    CefRefPtr<CefV8Value> result = callback->ExecuteFunction(nullptr, arguments);
    bool handled = result && result->IsBool() && result->GetBoolValue();
    // Paired with the Enter above, on the only path that entered the context.
    context->Exit();
    return handled;
}

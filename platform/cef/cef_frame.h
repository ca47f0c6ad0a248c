#pragma once

// One frame of a browser: the main frame or a sub-frame. Frame objects are
// handed out by the browser; on the browser side a sub-frame is known once
// its document has a script context in the web process.

#include <cstdint>

#include "platform/cef/cef_types.h"

class CefBrowser;
class CefDOMVisitor;
class CefProcessMessage;
class CefRequest;
class CefV8Context;

class CefFrame : public CefBase {
public:
    // False once the frame has gone (its browser closed, it was removed, or
    // its web process ended).
    virtual bool IsValid() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() = 0;
    virtual void LoadRequest(CefRefPtr<CefRequest> request) = 0;
    virtual void LoadURL(const CefString& url) = 0;
    // Shows `string_val` as the document of the frame under the address `url`.
    virtual void LoadString(const CefString& string_val, const CefString& url) = 0;
    // Runs the script in the frame; its result and errors are dropped.
    virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                   int start_line) = 0;
    virtual bool IsMain() = 0;
    virtual bool IsFocused() = 0;
    virtual CefString GetName() = 0;
    // Unique within the run; always below 2^31, so its low 32 bits name it.
    virtual int64_t GetIdentifier() = 0;
    virtual CefRefPtr<CefFrame> GetParent() = 0;
    virtual CefString GetURL() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // Render side only: the frame's script context (none in the browser process).
    virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
    // Render side only: visits the frame's document.
    virtual void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) = 0;
    // Web process: sends the message to PID_BROWSER on behalf of the frame's
    // document; the browser side finds the frame's identifier in
    // CefProcessMessage::GetSenderFrameId. Browser process: to PID_RENDERER,
    // the frame's web process, as CefBrowser::SendProcessMessage does. False
    // when it cannot be sent (a frame that has gone, the wrong process).
    virtual bool SendProcessMessage(CefProcessId target_process,
                                    CefRefPtr<CefProcessMessage> message) = 0;
};

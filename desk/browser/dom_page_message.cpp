#include "desk/browser/dom_page_message.h"

#include "desk/browser/web_client.h"

void SendDomPageMessage(CefRefPtr<CefBrowser> browser, int kind) {
    if (!browser || kind < 0 || kind >= kDomPageMessageCount) {
        return;
    }
    WebClientOwner* owner = g_WebClient ? g_WebClient->m_Owner : nullptr;
    if (!owner) {
        return;
    }
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kDomPageMessages[kind]);
    message->GetArgumentList()->SetString(0, owner->DownloadFolder());
    browser->SendProcessMessage(PID_RENDERER, message);
}

/*
 * The program side sends a section page its DOM message, carrying the main window's download
 * folder.
 */
#include "desk/browser/dom_page_message.h"

#include "common/settings/user_settings.h"
#include "desk/browser/web_client.h"

void SendDomPageMessage(CefRefPtr<CefBrowser> browser, int kind, const WebClientOwner* owner) {
    // Kinds are indexes into kDomPageMessages, so only 0, 1 and 2 pass.
    if (!browser || kind < 0 || kind >= kDomPageMessageCount) {
        return;
    }
    if (!owner) {
        return;
    }
    UserSettings* settings = owner->Settings();
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kDomPageMessages[kind]);
    // Without settings the message still goes, with an empty folder.
    message->GetArgumentList()->SetString(0, settings ? settings->GetDownloadFolder() : L"");
    browser->SendProcessMessage(PID_RENDERER, message);
}

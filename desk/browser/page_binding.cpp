// The rows of the main window's pages, in the order of their table. A row
// reads its arguments through the list's getters: a value that is missing,
// null or of another kind reads as an empty text or 0, and values beyond
// the row's are not read. A row answers true after "Dialog1", false after
// the others.

#include "desk/browser/page_binding.h"

#include <memory>
#include <utility>

#include "desk/browser/bridge_log.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/skip_home_flag.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/transfer/page_add_bound.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"
#include "weburl/web_url.h"

bool PostPageCall(win::HWND main_window, win::UINT message, PageCall call) {
    return main_window &&
           PostPayload(main_window, message, std::make_unique<PageCall>(std::move(call)));
}

bool RunPostedPageCall(win::WPARAM key) {
    std::unique_ptr<PageCall> call = TakePayload<PageCall>(key);
    if (!call || !*call) {
        return false;
    }
    (*call)();
    return true;
}

namespace binding_ {

namespace {

using page_values::Utf8;
using page_values::Wide;

// The payment page opens in the desktop's web browser, and only a web
// address does: anything else could make the opener start a program.
void OpenPaymentPage(const PageMessage& page) {
    const std::string url = Utf8(page, 0);
    mirel::WebOrigin origin;
    if (!mirel::ParseWebOrigin(url, origin)) {
        BridgeRefusal(
            "payment page \"%s\" not opened: not an http or https "
            "address",
            url.c_str());
        return;
    }
    page.client.OpenWithDefaultBrowserA(url);
}

void ShowScriptError(const PageMessage& page) {
    CefRefPtr<CefListValue> report = page.arguments->GetList(0);
    const std::wstring text = report ? report->GetString(0).ToWString() : std::wstring();
    if (!page.client.ScriptErrorBoxes().MayShow()) {
        BridgeRefusal(
            "script error box not shown: a page's script error showed one in the last "
            "%lld seconds",
            static_cast<long long>(PageAddBound::kSpan.count()));
        return;
    }
    win::MessageBoxW(nullptr, text.c_str(), L"错误提示", win::MB_ICONERROR);
}

}  // namespace

void AddBindingRows(PageMessageTable& d) {
    auto none = [](const PageMessage&) { return false; };
    d.Add("Dialog1", "|sss", [](const PageMessage& page) {
        page.client.PageDownload() = {Wide(page, 0), Wide(page, 1), Wide(page, 2)};
        return true;
    });
    d.Add("PayDialog", "|s", [](const PageMessage& page) {
        OpenPaymentPage(page);
        return false;
    });
    d.Add("play", "|v*", none);
    d.Add(kUncaughtExceptionMessage, "|S", [](const PageMessage& page) {
        ShowScriptError(page);
        return false;
    });
    d.Add("msctSkipHome", "|s", [](const PageMessage& page) {
        const bool skip = Wide(page, 0) != L"0";
        if (SectionNavigator* navigator = page.client.Navigator()) {
            navigator->SetMsctSkipHome(skip);
        }
        if (UserSettings* settings =
                page.client.Owner() ? page.client.Owner()->Settings() : nullptr) {
            WriteSkipHomeFlag(*settings, skip);
        }
        return false;
    });
}

}  // namespace binding_

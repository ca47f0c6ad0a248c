// The rows of the main window's pages, in the order of their table. A row
// reads its arguments through the list's getters: a value that is missing,
// null or of another kind reads as an empty text or 0, and values beyond
// the row's are not read. A row answers true after "Dialog1", "login" and
// "logout", false after the others.

#include "desk/browser/page_binding.h"

#include <memory>
#include <utility>

#include "desk/browser/bridge_log.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/skip_home_flag.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"
#include "weburl/web_url.h"

bool PostPageCall(win::HWND main_window, PageCall call) {
    return main_window &&
           PostPayload(main_window, WM_MRDK_PAGE_CALL, std::make_unique<PageCall>(std::move(call)));
}

bool RunPostedPageCall(win::WPARAM key, PageBindingTarget& target) {
    std::unique_ptr<PageCall> call = TakePayload<PageCall>(key);
    if (!call || !*call) {
        return false;
    }
    (*call)(target);
    return true;
}

namespace binding_ {

namespace {

using page_values::Int;
using page_values::Utf8;
using page_values::Wide;

PageBindingTarget* Target(const PageMessage& page) {
    return page.client.PageTarget();
}

PageLoginFields ReadLogin(const PageMessage& page) {
    PageLoginFields login;
    login.mid = Int(page, 0);
    login.type = Int(page, 1);
    login.photoPath = Utf8(page, 2);
    if (login.type == 1) {
        login.grade = Utf8(page, 4);
    } else {
        login.subject = Utf8(page, 3);
    }
    login.nickname = Utf8(page, 5);
    login.loginName = Utf8(page, 6);
    login.school = Utf8(page, 7);
    login.province = Int(page, 8);
    login.phone = Utf8(page, 9);
    login.extra = Utf8(page, 10);
    login.education = Int(page, 11);
    login.level = Int(page, 12);
    return login;
}

// The personal centre's profile changes, by the selector in argument 0.
void UpdateUserPanel(PageBindingTarget& target, const PageMessage& page) {
    switch (Int(page, 0)) {
        case 0:
            target.UpdateUserPicture(Wide(page, 1));
            break;
        case 1:
            target.SetUserSchoolGrade(Wide(page, 1), Wide(page, 2));
            break;
        case 2:
            target.SetTeacherSchoolSubject(Wide(page, 1), Wide(page, 2));
            break;
        case 3:
            target.SetChangeCount(Wide(page, 1));
            break;
        case 4:
            target.SetUserPhone(Utf8(page, 1));
            break;
        case 5:
            target.SetUserExtra(Utf8(page, 1));
            break;
        default:
            break;
    }
}

// The payment page opens in the desktop's web browser, and only a web
// address does: anything else could make the opener start a program.
void OpenPaymentPage(const PageMessage& page) {
    const std::string url = Utf8(page, 0);
    mirel::WebOrigin origin;
    if (!mirel::ParseWebOrigin(url, origin)) {
        BridgeLog(BridgeLogLevel::kWarn,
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
    win::MessageBoxW(nullptr, text.c_str(), L"错误提示", win::MB_ICONERROR);
}

// A row whose work is the main window's: `work` runs with the target when
// the main window is there. The row answers false.
template <typename Work>
PageMessageTable::Handler ForMainWindow(Work work) {
    return [work](const PageMessage& page) {
        if (PageBindingTarget* target = Target(page)) {
            work(*target, page);
        }
        return false;
    };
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
    d.Add("login", "|iissssssissii", [](const PageMessage& page) {
        const PageLoginFields login = ReadLogin(page);
        if (PageBindingTarget* target = Target(page)) {
            target->SignInFromPage(login);
        }
        return true;
    });
    d.Add("logins", "|v*", none);
    d.Add("upgrzxinfo", "|iss", ForMainWindow(UpdateUserPanel));
    d.Add("logout", "|v*", [](const PageMessage& page) {
        if (PageBindingTarget* target = Target(page)) {
            target->Logout();
        } else {
            // No main window any more: the session still goes.
            page.client.ClearLoginCookies();
        }
        return true;
    });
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

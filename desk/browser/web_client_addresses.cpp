#include "desk/browser/web_client_addresses.h"

#include "desk/app/net/service_root.h"
#include "platform/win/files.h"
#include "platform/win/settings.h"

namespace {

std::wstring Root() {
    return win::FromSystemPath(mirel::ServiceRoot());
}

}  // namespace

std::wstring AnswerDetailPseudoUrl() {
    return Root() + L"/pseudo/answerdetail";
}

std::wstring VideoPagePseudoUrl() {
    return Root() + L"/pseudo/videopage";
}

std::wstring PaymentGatewayUrl() {
    std::wstring gateway =
        win::FromSystemPath(mirel::GetSetting("payment_gateway", "https://pay.example.com/"));
    if (gateway.empty() || gateway.back() != L'/') {
        gateway += L'/';
    }
    return gateway;
}

std::wstring PaymentControlInstallerUrl() {
    return PaymentGatewayUrl() + L"sec/edit/aliedit.exe";
}

bool IsOutsideHomeSections(const std::wstring& url) {
    static const wchar_t* const kSectionStartPages[] = {
        L"/html/home/detector/detectleft.html?subject=YW&flag=2",
        L"/html/xt/index.html",
        L"/html/msct/index.html",
        L"/html/mxhj/index.html",
        L"/html/snmr/index.html",
        L"/html/ctbj/index.html",
        L"/html/xfdq/index.html",
        L"/html/grzx/index.html",
    };
    const std::wstring root = Root();
    for (const wchar_t* page : kSectionStartPages) {
        if (url == root + page) {
            return false;
        }
    }
    return url.find(root + L"/") == std::wstring::npos;
}

#include "desk/browser/web_client_addresses.h"

#include "desk/app/net/service_root.h"
#include "desk/browser/section_table.h"
#include "platform/win/files.h"
#include "platform/win/settings.h"

std::wstring ServiceRootW() {
    return win::FromSystemPath(mirel::ServiceRoot());
}

std::wstring HomeDetectorUrl() {
    return ServiceRootW() + kSections[kSectionSy].start_page;
}

std::wstring AnswerDetailPseudoUrl() {
    return ServiceRootW() + L"/pseudo/answerdetail";
}

std::wstring VideoPagePseudoUrl() {
    return ServiceRootW() + L"/pseudo/videopage";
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
    const std::wstring root = ServiceRootW();
    for (const Section& section : kSections) {
        if (url == root + section.start_page) {
            return false;
        }
    }
    return url.find(root + L"/") == std::wstring::npos;
}

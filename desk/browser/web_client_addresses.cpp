/*
 * Builds the program's fixed addresses from the service root and settings, and answers questions
 * about an address by parsing it with the weburl parser instead of searching its text. PathOf and
 * IsServiceAddress underlie the page checks, and UrlDecode feeds DecodedAddress. The service root
 * is read again on every call.
 */
#include "desk/browser/web_client_addresses.h"

#include <cctype>

#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/section_table.h"
#include "platform/win/files.h"
#include "platform/win/settings.h"
#include "weburl/web_url.h"

std::wstring PathOf(const std::wstring& url) {
    mirel::WebAddress address;
    if (!mirel::ParseWebAddress(WideToUtf8(url), address)) {
        return {};
    }
    const std::string& rest = address.rest;
    if (rest.empty() || rest[0] == '?' || rest[0] == '#') {
        return L"/";
    }
    // With neither "?" nor "#", find_first_of returns npos and substr keeps the whole rest;
    // "/a/b?x=1" gives "/a/b".
    return Utf8ToWide(rest.substr(0, rest.find_first_of("?#")));
}

namespace {

bool IsHexDigit(char c) {
    // The cast keeps bytes at or above 0x80 (UTF-8 text) from reaching isxdigit as negative
    // values.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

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
    // An empty setting becomes just "/".
    if (gateway.empty() || gateway.back() != L'/') {
        gateway += L'/';
    }
    return gateway;
}

std::wstring PaymentControlInstallerUrl() {
    return PaymentGatewayUrl() + L"sec/edit/aliedit.exe";
}

bool IsWebAddress(const std::wstring& url) {
    mirel::WebOrigin origin;
    return mirel::ParseWebOrigin(WideToUtf8(url), origin);
}

bool IsServiceAddress(const std::wstring& url) {
    mirel::WebOrigin service;
    mirel::WebOrigin address;
    // If the service root itself fails to parse, every address counts as outside the service.
    return mirel::ParseWebOrigin(mirel::ServiceRoot(), service) &&
           mirel::ParseWebOrigin(WideToUtf8(url), address) && address == service;
}

bool IsServicePage(const std::wstring& url, std::wstring_view path) {
    return IsServiceAddress(url) && PathOf(url) == path;
}

bool IsServicePageUnder(const std::wstring& url, std::wstring_view folder) {
    // This is a plain prefix test: "/html/msct/" matches "/html/msct/a.html", and a folder without
    // a trailing "/" also matches longer sibling names.
    return IsServiceAddress(url) && PathOf(url).compare(0, folder.size(), folder) == 0;
}

bool IsOutsideHomeSections(const std::wstring& url) {
    return !IsServiceAddress(url);
}

bool IsInlineMsctPage(const std::wstring& url) {
    static const wchar_t* const kInlinePages[] = {
        L"/html/msct/msfdWrap.html",
        L"/html/msct/microclass/hotFindWk.html",
        L"/html/msct/microclass/searchFindWk.html",
        L"/html/msct/microclass/searchWk.html",
        L"/html/msct/search/msctListTeacher.html",
        L"/html/msct/teacher/msctMyAttentionList.html",
        L"/html/msct/search/msctListApp.html",
        L"/html/msct/search/msctListCode.html",
    };
    if (!IsServiceAddress(url)) {
        return false;
    }
    const std::wstring path = PathOf(url);
    // The path is compared whole, so a query on the address does not matter.
    for (const wchar_t* page : kInlinePages) {
        if (path == page) {
            return true;
        }
    }
    return false;
}

std::string UrlDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
            continue;
        }
        // The bound check makes sure both digits exist: "%41" gives "A", while "%4" and "%4G" are
        // kept as they are; with both digits checked, stoi cannot throw.
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        decoded += c;
    }
    return decoded;
}

std::wstring DecodedAddress(const std::wstring& url) {
    // Decoding works on UTF-8 bytes, so an escaped multibyte sequence becomes one wide character.
    return Utf8ToWide(UrlDecode(WideToUtf8(url)));
}

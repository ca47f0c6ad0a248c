#pragma once

// Addresses the browser clients recognise. The service's pages are the
// service root (the "service_root" setting) followed by a path; the two
// pseudo addresses name pages the program shows itself; the payment
// addresses are the payment provider's ("payment_gateway" setting).
//
// An address belongs to the service when its parsed origin (scheme, host,
// port: mirel::ParseWebOrigin) is the service root's; its path is the text
// after the authority up to "?" or "#". Nothing here searches an address for
// a text, so another site's address that carries the service root or a
// section's path in its query is never taken for the service's.

#include <string>
#include <string_view>

// The service root as wide text, without a trailing "/".
std::wstring ServiceRootW();
// The home section's start page: the main browser's first address.
std::wstring HomeDetectorUrl();

// The answer-detail page and the code-search video page are opened under
// these addresses and never fetched from them.
std::wstring AnswerDetailPseudoUrl();
std::wstring VideoPagePseudoUrl();
// The payment provider's gateway (an https address ending with "/") and its
// security-control installer (path "/sec/edit/aliedit.exe" there).
std::wstring PaymentGatewayUrl();
std::wstring PaymentControlInstallerUrl();

// The path of a web address: from the end of its authority (the first "/",
// "?" or "#" after "://") up to its query or fragment; "/" for an address
// with no path, empty for what is no web address (a backslash in the
// authority among them).
std::wstring PathOf(const std::wstring& url);

// True for an http or https address.
bool IsWebAddress(const std::wstring& url);
// True when the address is of the service's origin.
bool IsServiceAddress(const std::wstring& url);
// The service's page of that path (any query), or any page below that
// folder (a path ending with "/").
bool IsServicePage(const std::wstring& url, std::wstring_view path);
bool IsServicePageUnder(const std::wstring& url, std::wstring_view folder);

// True for an address outside the service: any origin but the service's.
bool IsOutsideHomeSections(const std::wstring& url);
// The famous-teacher pages that load where they were asked for, not in the
// section's own browser (search and list pages embedded in other pages).
bool IsInlineMsctPage(const std::wstring& url);

// Decodes "%XY" escapes of two hexadecimal digits (either case) and "+" as
// a space; every other byte, and a "%" not followed by two hexadecimal
// digits, is kept as it is.
std::string UrlDecode(const std::string& text);
// The address as a page sees it once its escapes are decoded: how watched
// addresses are compared.
std::wstring DecodedAddress(const std::wstring& url);

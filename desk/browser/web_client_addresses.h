#pragma once

// Addresses the browser clients recognise. The service's pages are the
// service root (the "service_root" setting) followed by a path; the two
// pseudo addresses name pages the program shows itself; the payment
// addresses are the payment provider's ("payment_gateway" setting).

#include <string>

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

// True for an address outside the service: neither a section's start page
// nor anything that contains the service root followed by "/".
bool IsOutsideHomeSections(const std::wstring& url);

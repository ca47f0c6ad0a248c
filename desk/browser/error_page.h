#pragma once

// The program's error page, shown in place of a page that failed or did not
// load in time: by the main browser client for the sections' pages and by
// the provider sign-in client for the providers' pages.

#include <string>

// "erroinfo/erroinfo.html" of the program folder.
std::wstring ErrorPagePath();

// The page's text as the file holds it; empty when there is no file (an
// empty page then shows).
std::string ReadErrorPage(const std::wstring& path);

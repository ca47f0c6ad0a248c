#pragma once

// The session cookie and its copy in the session file. The service knows a
// signed-in member by the cookie "OSL_SESSION_KEY" on its host; the program
// keeps the value in the session file ([Cookie] MyCookie), so that the next
// start can sign in again, and removes both at sign-out together with the
// cookies of the two outside sign-in sites.

#include <string>

inline constexpr char kSessionCookieName[] = "OSL_SESSION_KEY";

// Writes [Cookie] MyCookie of the session file, making the file and its
// folder owner-only first; false when either fails.
bool SaveCookieToIni(const std::wstring& value);
// Removes the section [Cookie] of the session file; true also when there
// was none.
bool ClearCookieIni();

// The outside sign-in sites whose cookies sign-out removes ("SUB" of Sina
// Weibo, "skey" of Tencent QQ): http addresses of the hosts of the settings
// "weibo_oauth_host" and "qq_oauth_host".
std::string WeiboSiteUrl();
std::string QqSiteUrl();

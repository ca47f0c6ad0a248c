/*
 * Checks typed or remembered account input and places account windows on the screen. The checks
 * walk the text character by character, with one regular expression for e-mail addresses.
 * CenterOverWindow works out each axis with CentredEdge.
 */
#include "desk/account/account_helpers.h"

#include <regex>

#include "platform/win/ui/window.h"

namespace {

bool IsAsciiDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool IsMemberIdChar(wchar_t c) {
    // Only ASCII ranges are accepted, so accented letters and full-width digits fail.
    return IsAsciiDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

// The left (or top) edge that centres `size` over the reference's span,
// kept within the screen.
int CentredEdge(int ref_start, int ref_size, int size, int screen) {
    // For example, a reference starting at 100 and 400 wide with a window 200 wide gives 100 +
    // (200 - 100) = 200. The halves are integer divisions, so odd sizes round down.
    int edge = ref_start + (ref_size / 2 - size / 2);
    if (edge < 0) {
        edge = 0;
    }
    // The edge is clamped at 0 first and then at the far side. A window larger than the screen,
    // for example 2000 on 1920, ends at -80.
    if (edge + size > screen) {
        edge = screen - size;
    }
    return edge;
}

constexpr std::size_t kMaxRememberedName = 32;

}  // namespace

bool IsValidMobileNumber(const std::wstring& text) {
    // Length is checked first, so text[1] is always in range.
    if (text.size() != 11 || text[0] != L'1') {
        return false;
    }
    if (text[1] != L'3' && text[1] != L'5' && text[1] != L'8') {
        return false;
    }
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool ContainsSpace(const std::wstring& text) {
    return text.find(L' ') != std::wstring::npos;
}

bool IsValidMemberIdChars(const std::wstring& text, std::size_t* bad_index) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsMemberIdChar(text[i])) {
            // bad_index is left untouched when the text passes.
            if (bad_index) {
                *bad_index = i;
            }
            return false;
        }
    }
    return true;
}

bool IsSignInEmailAddress(const std::wstring& text) {
    static const std::wregex pattern(
        LR"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
    // The pattern is tried only on short texts: the callers' names are
    // bounded, and a regular expression on a long text costs without end.
    return text.size() <= 254 && std::regex_match(text, pattern);
}

bool IsRememberableLoginName(const std::wstring& name) {
    // The length limit applies before the e-mail check, so the regular expression only ever sees
    // at most 32 characters.
    if (name.empty() || name.size() > kMaxRememberedName) {
        return false;
    }
    // Any '@' makes the name an e-mail candidate. It never falls back to the member id rule, which
    // would reject the '@' anyway.
    if (name.find(L'@') != std::wstring::npos) {
        return IsSignInEmailAddress(name);
    }
    return IsValidMemberIdChars(name);
}

int CenterOverWindow(win::HWND window, win::HWND reference, int width, int height) {
    win::RECT ref{};
    win::GetWindowRect(reference, &ref);
    const int screen_w = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screen_h = win::GetSystemMetrics(win::SM_CYSCREEN);
    const int x = CentredEdge(ref.left, ref.right - ref.left, width, screen_w);
    const int y = CentredEdge(ref.top, ref.bottom - ref.top, height, screen_h);
    win::MoveWindow(window, x, y, width, height, TRUE);
    return 1;
}

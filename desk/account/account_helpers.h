#pragma once

// Small rules and helpers shared by the account windows (sign-in, sign-up,
// password recovery): what a member id, a mobile number and an e-mail
// address may look like, and where an account window goes on the screen.

#include <cstddef>
#include <string>

#include "platform/win/ui/types.h"

// Eleven characters: "1", then "3", "5" or "8", then nine ASCII digits.
bool IsValidMobileNumber(const std::wstring& text);

// True when the text holds a blank (U+0020).
bool ContainsSpace(const std::wstring& text);

// True when every character of the whole text is an ASCII letter, an ASCII
// digit or '_'. Otherwise false, with the index of the first other
// character in `bad_index` (when given). The empty text passes: callers
// check emptiness and length themselves.
bool IsValidMemberIdChars(const std::wstring& text, std::size_t* bad_index = nullptr);

// True for an e-mail address of the form the sign-in window accepts as a
// remembered name (the whole text must match).
bool IsSignInEmailAddress(const std::wstring& text);

// Whether a remembered sign-in name may be put back into the name edit: at
// most 32 characters, and either an e-mail address as above or a member id
// of ASCII letters, digits and '_' only.
bool IsRememberableLoginName(const std::wstring& name);

// Moves and sizes `window` to width x height so that it lies centred over
// `reference`, kept on the screen (never left of or above 0, never past
// the right or bottom edge). Returns 1.
int CenterOverWindow(win::HWND window, win::HWND reference, int width, int height);

#pragma once

// How many browsers a page may make the program open: every client's
// pop-ups that pages open on their own (not the program's own windows)
// become browsers only on the user's action, and only while few of them
// are alive. A page's script can call window.open without end, and each
// browser costs a view and its memory.

#include <cstddef>
#include <string>

// Pop-up browsers that pages opened, alive at once, per client.
constexpr size_t kPagePopupsMax = 4;

// Whether a page's pop-up may become a browser: only with the user's
// action and while fewer than kPagePopupsMax of the pages' pop-ups are
// alive. A refusal is logged as "pop-up <shown> refused: <why>"; `shown`
// is what the log may name of the address.
bool MayOpenPagePopup(const std::string& shown, bool user_gesture, size_t alive);

#pragma once

// A member's sign-in as the service answers it, and its application to the
// main window. The sign-in window and the sign-up window (after its own
// sign-in) both take the service's reply this way.
//
// A reply counts only when it is a JSON object with a non-zero "mid" and an
// "authorkey" that can be a session cookie's value; anything else (an empty
// reply, "null", an HTML page, text that merely mentions the two names, a
// reply past a one-record reply's size or nesting) is a failed sign-in.

#include <string>

#include "desk/core/user/user_record.h"

class AccountArea;

// The longest session key the program keeps.
inline constexpr std::size_t kMaxAuthorKey = 512;

// True for a key that can stand between double quotes as a cookie's value and
// as a line of the session file: 1 to kMaxAuthorKey characters, each a
// printable ASCII character other than blank, '"', ',', ';' and '\'.
bool IsValidAuthorKey(const std::string& key);

struct SignInReply {
    UserRecord user;        // mid, type, the texts (with their defaults), province, education
    std::string authorKey;  // the session key (UTF-8)
    int level = 2;          // the school level the sign-in applies: 1 junior, 2 senior
};

// Reads a sign-in reply into `out`. False, with `out` as it was, for a
// reply that is no sign-in (see above).
bool ReadSignInReply(const std::string& reply, SignInReply& out);

// Reads a member reply of the automatic sign-in: the same members, with
// "loginName" and a usable "authorkey" required (the key itself is not kept:
// the session stays the one that was sent), and `currentEdu` filled (0 gives
// 1 for an account of education 1, else 2). False for a reply that is no
// JSON object, names no member (mid 0) or lacks either member.
bool ReadMemberReply(const std::string& reply, UserRecord& out);

// Reads the service's answer to a provider sign-in (a linked or a newly
// registered member): the same object, with "loginName" required as well,
// and the texts taken as they are (no defaults; a student's grade or a
// teacher's subject). The record's education is the level it applies.
bool ReadThirdPartyReply(const std::string& reply, SignInReply& out);

// The session key, as the service's session cookie (and with it the session
// file), to the pages of the main window's browser client (none before the
// main browser is made).
void GiveSessionKeyToPages(AccountArea& frame, const std::wstring& key);

// Applies a sign-in to the main window on its thread: the session cookie,
// then the session's sign-in (Session::SignIn) with the record carrying the
// school level the sign-in applies (`currentEdu`), which the window and its
// parts follow: the level (not told to the service), the region, the lists,
// the panel and the sections; the window ends it (MainFrame::OnLoginFinished).
void ApplySignIn(AccountArea& frame, const SignInReply& reply);

// ReadSignInReply, then ApplySignIn to the main window; `record` gets the
// member's record. False when the reply is no sign-in or there is no main
// window (null); nothing is applied then. Runs on the UI thread.
bool ParseSignInReply(AccountArea* frame, const std::string& reply, UserRecord& record);

#pragma once

// The account side of the automatic sign-in at start: the saved session key
// is sent to the service, which answers with the member behind it.

#include "desk/account/auto_sign_in.h"
#include "desk/core/user/user_record.h"

// Thread procedure: reads the saved key and, with one, asks the service
// (getUserinfoByKey, the key percent-encoded). Fills the record and sets
// signedIn only for a reply that names a member (a JSON object with a
// non-zero "mid", "loginName" and a usable "authorkey"); otherwise signedIn
// stays 0. Returns 0.
unsigned GetUserInfoThreadProc(SessionUserRecord* record);

// What start-up installs: ReadSavedSessionKey and GetUserInfoThreadProc.
AutoSignInCalls AccountAutoSignInCalls();

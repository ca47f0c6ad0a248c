#pragma once

// The start-up's wait for the automatic sign-in: the account side asks the
// service for the member behind the saved session key on a thread of its
// own, and start-up waits for it, but never long.

#include <chrono>
#include <string>

#include "desk/core/user/user_record.h"

// What the account side offers start-up: the saved key, and the request
// that turns it into a signed-in user (a thread procedure that fills the
// record it is given and returns 0).
struct AutoSignInCalls {
    std::wstring (*readSavedSessionKey)() = nullptr;
    unsigned (*getUserInfo)(SessionUserRecord* record) = nullptr;
};

inline constexpr std::chrono::milliseconds kAutoSignInWait{5000};

// Reads the saved key; with one, runs the request on a new thread and waits
// for it at most `wait`. Returns the record as the request completed it
// within the wait, or an empty record (signedIn 0) when there was no key,
// no thread, or the wait ran out. The thread works on a record of its own,
// kept alive by shared ownership; a result that arrives after the wait is
// dropped and reaches nobody. `thread_started` tells whether a thread ran.
SessionUserRecord RunAutomaticSignIn(const AutoSignInCalls& calls,
                                     std::chrono::milliseconds wait = kAutoSignInWait,
                                     bool* thread_started = nullptr);

/*
 * Records start-up's automatic sign-in result, keeping the member and key only when accepted.
 */
#include "desk/core/user/account_state.h"

void AccountState::TakeAutoSignIn(const SessionUserRecord& session) {
    m_AutoSignInResult = session.signedIn;
    if (session.signedIn) {
        CopyUserRecord(m_User, session);
        m_SessionKey = session.sessionKey;
    }
}

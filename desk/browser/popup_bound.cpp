/*
 * Checks the user gesture first, so a missing gesture is the reason logged even when the limit is
 * also reached.
 */
#include "desk/browser/popup_bound.h"

#include "desk/browser/bridge_log.h"

bool MayOpenPagePopup(const std::string& shown, bool user_gesture, size_t alive) {
    if (!user_gesture) {
        BridgeRefusal("pop-up %s refused: a page opened it with no user action", shown.c_str());
        return false;
    }
    // With a bound of 4, a page may open its pop-up while 0 to 3 are alive.
    if (alive >= kPagePopupsMax) {
        BridgeRefusal("pop-up %s refused: pages hold %zu pop-ups already", shown.c_str(), alive);
        return false;
    }
    return true;
}

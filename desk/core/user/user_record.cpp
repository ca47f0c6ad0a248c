/*
 * Copies a whole user record, skipping the assignment when both sides alias.
 */
#include "desk/core/user/user_record.h"

UserRecord& CopyUserRecord(UserRecord& target, const UserRecord& source) {
    if (&target != &source) {
        target = source;
    }
    return target;
}

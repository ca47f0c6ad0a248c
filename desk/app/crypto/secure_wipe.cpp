/*
 * Hands the wipe to explicit_bzero, whose stores the compiler may not remove.
 */
#include "desk/app/crypto/secure_wipe.h"

#include <string.h>

namespace mirel {

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) {
        explicit_bzero(data, size);
    }
}

}  // namespace mirel

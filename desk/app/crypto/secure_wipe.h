#pragma once

#include <cstddef>

namespace mirel {

// Overwrites memory that held a key, a password or cipher state with zeros,
// in a way the compiler may not drop as a dead store (the memory is usually
// about to be freed or to go out of scope). Null or empty does nothing.
void SecureWipe(void* data, std::size_t size);

}  // namespace mirel

#include "common/crypto/secure_wipe.h"

#include <string.h>

namespace mirel {

namespace {

template <typename Text>
void WipeWhole(Text& text) {
    // Growing to the capacity reallocates nothing and makes the whole buffer
    // the text's own, so all of it may be overwritten.
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

}  // namespace

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) {
        explicit_bzero(data, size);
    }
}

void SecureWipe(std::string& text) {
    WipeWhole(text);
}

void SecureWipe(std::wstring& text) {
    WipeWhole(text);
}

}  // namespace mirel

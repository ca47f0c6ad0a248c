#pragma once

#include <cstddef>
#include <string>

namespace mirel {

// Overwrites memory that held a key, a password or cipher state with zeros,
// in a way the compiler may not drop as a dead store (the memory is usually
// about to be freed or to go out of scope). Null or empty does nothing.
void SecureWipe(void* data, std::size_t size);

// Overwrites the whole buffer of a text (also what lies past its end from
// before it shrank) and leaves it empty.
void SecureWipe(std::string& text);
void SecureWipe(std::wstring& text);

// Wipes a text (std::string or std::wstring) when the scope ends, on every
// way out of it.
template <typename Text>
class ScopedWipe {
public:
    explicit ScopedWipe(Text& text) : text_(text) {}
    ~ScopedWipe() { SecureWipe(text_); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    Text& text_;
};

}  // namespace mirel

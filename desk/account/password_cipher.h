#pragma once

// The password as the service expects it from every account window.

#include <string>

// The password in UTF-8 enciphered under the password key setting, as
// lowercase hexadecimal; false (and logged, without the password or key)
// when the password key setting cannot be used. The plain UTF-8 copy is
// wiped before returning.
bool EncipherPassword(const std::wstring& password, std::string* hex);

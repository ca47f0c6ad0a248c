#pragma once

// The password as the service expects it from every account window.

#include <string>

// The password in UTF-8 enciphered under the password key setting, as
// lowercase hexadecimal; false (and logged, without the password or key)
// when the password key setting cannot be used. The password is taken by
// value (pass the edit's text straight in, or move it) and, with its UTF-8
// copy, wiped before returning.
bool EncipherPassword(std::wstring password, std::string* hex);

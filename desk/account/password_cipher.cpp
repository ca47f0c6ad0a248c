/*
 * Turns a password into hex cipher text under the password key setting, wiping the wide text and
 * its UTF-8 copy before the outcome is known.
 */
#include "desk/account/password_cipher.h"

#include "common/crypto/crypto_helper.h"
#include "common/crypto/hex.h"
#include "common/crypto/secure_wipe.h"
#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"

bool EncipherPassword(std::wstring password, std::string* hex) {
    std::string utf8 = WideToUtf8(password);
    mirel::SecureWipe(password);
    mirel::CryptoHelper helper(0);
    const bool done = helper.Encrypt(utf8.c_str());
    // Wiped before the outcome is checked, so the copy is cleared on failure too.
    mirel::SecureWipe(utf8);
    if (!done) {
        LogError(GetLogger(L"MirelDesk"),
                 L"a password cannot be enciphered: the password_key setting is no key");
        return false;
    }
    *hex = mirel::BytesToHex(helper.CipherBuffer().data(), helper.PaddedLength());
    return true;
}

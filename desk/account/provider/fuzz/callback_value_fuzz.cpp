// The providers' callback addresses, as a provider's page sends the sign-in
// window to them: "key\naddress". Must hold: a value read is one whole value
// of the address, taken after its own name and "=", never past a "&", and
// never past a "#" when it stands in the query.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "common/sysutil/text_conversion.h"
#include "desk/account/provider/provider_profile.h"

using mirel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::wstring key = Utf8ToWide(input.substr(0, newline));
    const std::wstring address =
        newline == std::string::npos ? std::wstring() : Utf8ToWide(input.substr(newline + 1));
    const std::wstring value = provider::ParseUrlQueryValue(address, key);
    if (value.empty()) {
        return 0;
    }
    Require(value.find(L'&') == std::wstring::npos, "a value ends at the next \"&\"");
    const size_t hash = address.find(L'#');
    bool whole = false;
    for (size_t at = address.find(key + L"=" + value); at != std::wstring::npos && !whole;
         at = address.find(key + L"=" + value, at + 1)) {
        const size_t end = at + key.size() + 1 + value.size();
        const bool starts = at > 0 && (address[at - 1] == L'?' || address[at - 1] == L'&' ||
                                       address[at - 1] == L'#');
        const bool in_query = at < hash;
        const bool ends =
            end == address.size() || address[end] == L'&' || (in_query && address[end] == L'#');
        whole = starts && ends && (!in_query || value.find(L'#') == std::wstring::npos);
    }
    Require(whole, "a value read is a whole value of its own name");
    return 0;
}

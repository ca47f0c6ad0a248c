// The version texts come from the service's version file: any text must
// parse without a crash, and a text accepted as a version must order
// consistently with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/core/cache/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    }
    mirel::VersionNumber version = mirel::ParseVersion(text);
    if (mirel::IsVersionGreater(version, version)) {
        std::abort();
    }
    if (mirel::IsVersionText(text)) {
        mirel::VersionNumber again = mirel::ParseVersion(text);
        if (again.major < 0 || again.minor < 0 || again.build < 0 || again.revision < 0) {
            std::abort();
        }
    }
    return 0;
}

// The service's version file, as the start-up check stores and reads it:
// any bytes read as that file (and as the local one) give versions no
// longer than a version text may be, which order consistently and, when
// they read as versions, give numbers that are not negative.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desk/core/cache/cache_check.h"
#include "desk/core/cache/version.h"
#include "platform/win/files.h"

namespace {

constexpr std::size_t kMaxVersionText = 259;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckVersion(const std::wstring& text) {
    Check(text.size() <= kMaxVersionText);
    const mirel::VersionNumber number = mirel::ParseVersion(text);
    Check(!mirel::IsVersionGreater(number, number));
    if (mirel::IsVersionText(text)) {
        Check(number.major >= 0 && number.minor >= 0 && number.build >= 0 && number.revision >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    static const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") +
                                    "/mirel-version-file-fuzz-" + std::to_string(getpid()) + ".ini";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);

    mirel::BrowserCacheCheck check;
    const std::wstring wide = win::FromSystemPath(path);
    check.ReadClientVersionFiles(wide, wide);
    CheckVersion(check.ServerCacheVersion());
    CheckVersion(check.LocalCacheVersion());
    std::remove(path.c_str());
    return 0;
}

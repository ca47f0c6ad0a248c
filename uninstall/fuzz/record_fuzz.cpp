// The uninstall record's reader on any text: it accepts only well-formed
// records, whose paths are plain and absolute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "uninstall/path_checks.h"
#include "uninstall/uninstall_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mirel::uninstall::UninstallRecord record;
    if (!mirel::uninstall::ParseUninstallRecord(text, &record)) {
        return 0;
    }
    if (!mirel::uninstall::IsPlainAbsolute(record.prefix) || record.files.empty()) {
        std::abort();
    }
    for (const auto& file : record.files) {
        if (!mirel::uninstall::IsPlainAbsolute(file)) {
            std::abort();
        }
    }
    return 0;
}

// The school list replies come from the network: any bytes must parse or be
// refused without an exception or a crash, and what parses keeps only
// entries with a school id, each followed exactly when its "mid" is set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/pages/famous/school_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    famous::MxhjSchoolList list;
    if (!famous::ParseMxhjSchoolList(text, list)) {
        if (!list.records.empty() || !list.sums.empty()) {
            std::abort();
        }
        return 0;
    }
    for (const famous::MxhjSchoolRecord& record : list.records) {
        if (record.followed == record.mid.empty()) {
            std::abort();
        }
        famous::GetSchoolSumText(list.sums, record.school_id);
        famous::LayoutForPaperCount(record.paper_count);
    }
    return 0;
}

// The school list replies come from the network. Must hold: no exception
// escapes; a refused reply gives nothing; what parses is strict JSON (no
// comment, no "-" without digits) and keeps only entries with a school id,
// each followed exactly when its "mid" is set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/pages/famous/school_list.h"

using mirel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        famous::MxhjSchoolList list;
        if (!famous::ParseMxhjSchoolList(text, list)) {
            Require(list.records.empty() && list.sums.empty(), "a refused reply gives nothing");
            return;
        }
        Require(!mirel::fuzz::HasCommentOrBareMinus(text), "a list read is strict JSON");
        for (const famous::MxhjSchoolRecord& record : list.records) {
            Require(record.followed != record.mid.empty(), "followed exactly when a mid is set");
            famous::GetSchoolSumText(list.sums, record.school_id);
            famous::LayoutForPaperCount(record.paper_count);
        }
    });
}

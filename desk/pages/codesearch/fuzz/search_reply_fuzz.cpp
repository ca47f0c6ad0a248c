// The code search's reply and the history reply, as the service (or
// anything posing as it) may send them: any bytes must parse without an
// exception or a crash, a failure must leave the last result untouched, and
// a parsed reply's flags must agree with what it found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/pages/codesearch/search_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    ZnjfSearchResult result;
    result.kind = 7;
    result.book.bookName = L"kept";
    if (ParseZnjfSearchReply(reply, result) == ZnjfReplyStatus::kParsed) {
        if (result.found == (result.bookMissing && result.questionMissing && result.listMissing)) {
            std::abort();
        }
    } else if (result.kind != 7 || result.book.bookName != L"kept" || result.found) {
        std::abort();
    }
    std::vector<ZnjfBookRecord> books{ZnjfBookRecord()};
    if (ParseZnjfHistory(reply, books) != ZnjfReplyStatus::kParsed && !books.empty()) {
        std::abort();
    }
    return 0;
}

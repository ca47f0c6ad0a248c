// The code search's reply and the history reply, as the service (or
// anything posing as it) may send them. Must hold: no exception escapes; a
// failure leaves the last result untouched; a parsed reply is strict JSON
// (no comment, no "-" without digits) and its flags agree with what it
// found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/pages/codesearch/search_records.h"

using mirel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        const bool strict = !mirel::fuzz::HasCommentOrBareMinus(reply);
        ZnjfSearchResult result;
        result.kind = 7;
        result.book.bookName = L"kept";
        if (ParseZnjfSearchReply(reply, result) == ZnjfReplyStatus::kParsed) {
            Require(strict, "a reply parsed is strict JSON");
            Require(result.found !=
                        (result.bookMissing && result.questionMissing && result.listMissing),
                    "found agrees with what is missing");
        } else {
            Require(result.kind == 7 && result.book.bookName == L"kept" && !result.found,
                    "a failure leaves the last result");
        }
        std::vector<ZnjfBookRecord> books{ZnjfBookRecord()};
        if (ParseZnjfHistory(reply, books) == ZnjfReplyStatus::kParsed) {
            Require(strict, "a reply parsed is strict JSON");
        } else {
            Require(books.empty(), "a refused history gives no books");
        }
    });
}

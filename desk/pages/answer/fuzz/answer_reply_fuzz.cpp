// The two answer replies: any bytes the service (or something in between)
// sends must read without a crash or an exception into records, and a
// reply that reads as no list leaves none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/pages/answer/answer_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::vector<ZnjfAnswerItem> answers(1);
    if (mirel::ParseZnjfAnswerReply(reply, answers) != mirel::AnswerReplyStatus::kRead &&
        !answers.empty()) {
        std::abort();
    }
    std::vector<ZnjfAnswerSection> sections(1);
    if (mirel::ParseZnjfSectionReply(reply, sections) != mirel::AnswerReplyStatus::kRead &&
        !sections.empty()) {
        std::abort();
    }
    return 0;
}

// The two answer replies: any bytes the service (or something in between)
// sends. Must hold: no exception escapes; a reply that reads as no list
// leaves none; a reply read is strict JSON (no comment, no "-" without
// digits).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/pages/answer/answer_records.h"

using mirel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        const bool strict = !mirel::fuzz::HasCommentOrBareMinus(reply);
        std::vector<ZnjfAnswerItem> answers(1);
        const bool answers_read =
            mirel::ParseZnjfAnswerReply(reply, answers) == mirel::AnswerReplyStatus::kRead;
        Require(answers_read || answers.empty(), "no list leaves no answers");
        std::vector<ZnjfAnswerSection> sections(1);
        const bool sections_read =
            mirel::ParseZnjfSectionReply(reply, sections) == mirel::AnswerReplyStatus::kRead;
        Require(sections_read || sections.empty(), "no list leaves no sections");
        Require(!(answers_read || sections_read) || strict, "a reply read is strict JSON");
    });
}

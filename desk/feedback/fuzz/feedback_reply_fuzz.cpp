// The service's reply to a feedback post, as any server may send it. Must
// hold: no exception escapes (a status past 64 bits once ended the program);
// a failed post is never a success; a success needs a 0 in the reply and
// strict JSON around it (no comment, no "-" without digits, which jsoncpp
// reads as 0).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json/fuzz/reply_oracle.h"
#include "desk/feedback/feedback_form.h"

using mirel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        Require(!IsFeedbackAccepted(-1, reply), "a failed post is no success");
        if (IsFeedbackAccepted(0, reply)) {
            Require(reply.find('0') != std::string::npos, "a success holds a 0");
            Require(!mirel::fuzz::HasCommentOrBareMinus(reply), "a success is strict JSON");
        }
    });
}

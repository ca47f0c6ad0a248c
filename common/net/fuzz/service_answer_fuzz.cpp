// The service's one-value answers (sign-up, recovery, feedback) as any
// server may send them. Must hold: no exception escapes; the answer is never
// more than the reply held; an answer that is already bare (nothing in it
// that could end a value or stand around one) reads as itself; a reply whose
// first value is no strict JSON (a comment, a "-" without digits) never
// answers "0" or "true", the answers of success.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json/fuzz/reply_oracle.h"
#include "common/net/service_reply.h"

using mirel::fuzz::Require;
using namespace std::string_view_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    return mirel::fuzz::NoExceptionEscapes([&] {
        const std::string answer = mirel::ServiceAnswer(reply);
        Require(answer.size() <= reply.size(), "the answer is no longer than the reply");
        Require(answer.empty() ||
                    answer.find_first_of("\"{[]},:/< \t\r\n\f\v\\\0"sv) != std::string::npos ||
                    answer.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
                    mirel::ServiceAnswer(answer) == answer,
                "a bare answer reads as itself");
        Require(!mirel::fuzz::HasCommentOrBareMinus(reply) || (answer != "0" && answer != "true"),
                "a reply that is no strict JSON answers no success");
    });
}

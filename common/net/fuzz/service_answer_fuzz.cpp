// The service's one-value answers (sign-up, recovery, feedback) as any
// server may send them: every text gives an answer without a crash or an
// exception, and the answer is never more than the reply held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/net/service_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::string answer = mirel::ServiceAnswer(reply);
    if (answer.size() > reply.size()) {
        std::abort();
    }
    // An answer that is already bare reads as itself.
    if (!answer.empty() && answer.find_first_of("\"{[ \t\r\n\f\v\\") == std::string::npos &&
        answer.compare(0, 3, "\xEF\xBB\xBF") != 0 && mirel::ServiceAnswer(answer) != answer) {
        std::abort();
    }
    return 0;
}

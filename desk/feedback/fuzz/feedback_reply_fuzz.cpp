// The service's reply to a feedback post, as any server may send it: every
// text is judged without a crash or an exception, a failed post is never a
// success, and only a reply that holds a 0 can be one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/feedback/feedback_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    if (IsFeedbackAccepted(0, reply) && reply.find('0') == std::string::npos) {
        std::abort();
    }
    if (IsFeedbackAccepted(-1, reply)) {
        std::abort();
    }
    return 0;
}

// The sanitiser of the service's HTML texts: whatever it is given, what it
// writes reads back as itself (the sanitiser's reading of its own output
// keeps every tag and attribute it wrote; an output past the length the
// sanitiser reads is cut on reading, so it is read back no more), and holds
// no element that runs or frames anything and no event attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/pages/answer/html_sanitizer.h"
#include "desk/pages/answer/html_text.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = mirel::AsciiLower(c);
    }
    return text;
}

// A "<" of the output always opens one of the sanitiser's own tags, whose
// attributes are written as ` name="value"` (no '"' inside a value): no
// name may begin with "on".
bool HasEventAttribute(const std::string& lower) {
    for (size_t at = lower.find('<'); at != std::string::npos; at = lower.find('<', at + 1)) {
        size_t i = lower.find_first_of(" >", at);
        while (i != std::string::npos && lower[i] == ' ') {
            if (lower.compare(i + 1, 2, "on") == 0) {
                return true;
            }
            const size_t open = lower.find('"', i);
            const size_t close = open == std::string::npos ? open : lower.find('"', open + 1);
            i = close == std::string::npos ? close : close + 1;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = "http://svc.test:8080";
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string once = mirel::SanitizeServiceHtml(input, root);
    if (once.size() <= mirel::kMaxServiceHtmlBytes &&
        mirel::SanitizeServiceHtml(once, root) != once) {
        std::abort();
    }
    const std::string lower = Lower(once);
    for (const char* element : {"<script", "<iframe", "<frame", "<object", "<embed", "<svg",
                                "<math", "<style", "<base", "<link", "<meta", "<form"}) {
        if (lower.find(element) != std::string::npos) {
            std::abort();
        }
    }
    if (HasEventAttribute(lower)) {
        std::abort();
    }
    return 0;
}

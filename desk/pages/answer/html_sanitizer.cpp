#include "desk/pages/answer/html_sanitizer.h"

namespace mirel {

std::string SanitizeServiceHtml(const std::string& fragment, const std::string& /*serviceRoot*/) {
    std::string out;
    for (char c : fragment) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace mirel

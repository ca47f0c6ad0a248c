/*
 * ArgumentCheck turns a signature into its kind letters, the count of required values and whether
 * more of the last kind may follow. Check tests a list against these, size first and then each
 * value through Fits, and words the first misfit with Describe. The two log functions give the
 * wording for refused and misfit messages.
 */
#include "desk/browser/message_table.h"

#include "desk/browser/bridge_log.h"

namespace {

// 'v' has no case in Fits, so it takes any type.
constexpr std::string_view kKinds = "sibdlSIv";

bool Fits(char kind, CefRefPtr<CefListValue> arguments, int index) {
    const CefValueType type = arguments->GetType(index);
    switch (kind) {
        case 's':
            return type == VTYPE_STRING;
        case 'i':
            return type == VTYPE_INT;
        case 'b':
            return type == VTYPE_BOOL;
        case 'd':
            return type == VTYPE_INT || type == VTYPE_DOUBLE;
        case 'l':
            return type == VTYPE_LIST;
        case 'S':
            // Only the first value of the list is tested.
            return type == VTYPE_LIST && arguments->GetList(index)->GetType(0) == VTYPE_STRING;
        case 'I':
            return type == VTYPE_LIST && arguments->GetList(index)->GetType(0) == VTYPE_INT;
        default:
            return true;
    }
}

const char* Describe(char kind) {
    switch (kind) {
        case 's':
            return "a text";
        case 'i':
            return "a whole number";
        case 'b':
            return "true or false";
        case 'd':
            return "a number";
        case 'l':
            return "a list";
        case 'S':
            return "a list holding a text";
        case 'I':
            return "a list holding a whole number";
        default:
            return "a value";
    }
}

}  // namespace

// For "S|S*" the result is kinds "SS", one required value and more allowed. A second '|', a '*'
// that is not last or has no kind before it, or any other character ends the parse with valid_
// still false.
ArgumentCheck::ArgumentCheck(std::string_view signature) {
    bool optional_seen = false;
    for (size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '|' && !optional_seen) {
            optional_seen = true;
            required_ = kinds_.size();
        } else if (c == '*' && i + 1 == signature.size() && !kinds_.empty()) {
            more_ = true;
        } else if (kKinds.find(c) != std::string_view::npos) {
            kinds_ += c;
        } else {
            return;
        }
    }
    if (!optional_seen) {
        required_ = kinds_.size();
    }
    valid_ = true;
}

std::string ArgumentCheck::Check(CefRefPtr<CefListValue> arguments) const {
    const size_t count = arguments ? arguments->GetSize() : 0;
    if (count < required_) {
        return std::to_string(count) + " arguments where " + std::to_string(required_) +
               " are needed";
    }
    if (!more_ && count > kinds_.size()) {
        return std::to_string(count) + " arguments where at most " + std::to_string(kinds_.size()) +
               " are taken";
    }
    for (size_t i = 0; i < count; ++i) {
        // Past the row's kinds, reached only when more_ is set, each extra value must fit the last
        // kind.
        const char kind = i < kinds_.size() ? kinds_[i] : kinds_.back();
        if (!Fits(kind, arguments, static_cast<int>(i))) {
            // Only the first misfit is reported, by its index from 0.
            return "argument " + std::to_string(i) + " is not " + Describe(kind);
        }
    }
    return {};
}

void LogRefusedMessage(const std::string& name, const std::string& reason) {
    BridgeRefusal("message \"%s\" refused: %s", name.c_str(), reason.c_str());
}

void TraceMisfitMessage(const std::string& name, const std::string& reason) {
    BridgeTrace("page message \"%s\": %s; read as empty or 0\n", name.c_str(), reason.c_str());
}

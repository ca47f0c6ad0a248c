#include "common/json/tests/hostile_json.h"

#include <json/json.h>

#include <memory>

namespace mirel::test {

namespace {

constexpr std::size_t kTenMegabytes = 10u << 20;
// What a script language's server writes after its page's own output when a
// warning is on: lines of HTML, with "/" and "-" in them.
constexpr char kScriptNotice[] =
    "\n<br />\n<b>Notice</b>:  Undefined index: area-id in /srv/www/api/list.php on line "
    "12<br />\n";

bool IsObject(const std::string& valid) {
    return !valid.empty() && valid.front() == '{';
}

// `valid` with `first` put before its first member or element.
std::string WithFirst(const std::string& valid, const std::string& first) {
    const bool empty = valid.size() == 2;
    return valid.substr(0, 1) + first + (empty ? "" : ",") + valid.substr(1);
}

// `valid` with its first member (an object) or the first member of its first
// element (an array of objects) named once more before it.
std::string WithFirstMemberTwice(const std::string& valid) {
    const std::size_t open = valid.find('{');
    const std::size_t nameStart = valid.find('"', open);
    const std::size_t nameEnd = valid.find('"', nameStart + 1);
    if (open == std::string::npos || nameStart == std::string::npos ||
        nameEnd == std::string::npos) {
        return valid;
    }
    return valid.substr(0, open + 1) + valid.substr(nameStart, nameEnd + 1 - nameStart) + ":null," +
           valid.substr(open + 1);
}

}  // namespace

std::string DeepArrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

std::string DeepObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

std::vector<HostileJson> HostileJsonBodies(const std::string& valid) {
    const bool object = IsObject(valid);
    std::vector<HostileJson> bodies = {
        {"empty", ""},
        {"deep arrays", DeepArrays()},
        {"deep objects", DeepObjects()},
        {"deep arrays inside", WithFirst(valid, (object ? "\"nested\":" : "") + DeepArrays())},
        {"deep objects inside", WithFirst(valid, (object ? "\"nested\":" : "") + DeepObjects())},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"no UTF-8 between tokens", valid.substr(0, 1) + "\xFF\xFE" + valid.substr(1)},
        {"10,000 levels", DeepArrays(10000)},
        // A quote in a comment hides what follows from a pass that does not
        // know comments; jsoncpp skips some comments even when told not to.
        {"a comment holding a quote", valid.substr(0, 1) + "/*\"*/" + valid.substr(1)},
        {"a line comment holding a quote", valid.substr(0, 1) + "//\"\n" + valid.substr(1)},
        {"a number", "1001"},
        {"the other shape", object ? "[" + valid + "]" : "{\"list\":" + valid + "}"},
    };
    if (object) {
        bodies.push_back(
            {"10 MB", WithFirst(valid, "\"padding\":\"" + std::string(kTenMegabytes, 'x') + "\"")});
    } else {
        bodies.push_back({"10 MB", DeepArrays(static_cast<int>(kTenMegabytes / 2))});
    }
    return bodies;
}

std::vector<HostileJson> ToleratedJsonBodies(const std::string& valid) {
    return {
        {"a member named twice", WithFirstMemberTwice(valid)},
        {"a comma before the end", valid.substr(0, valid.size() - 1) + "," + valid.back()},
        {"a notice after the value", valid + kScriptNotice},
        {"a byte-order mark", "\xEF\xBB\xBF" + valid},
    };
}

std::vector<HostileValue> HostileValues() {
    return {
        {"the feedback's number, past signed 64 bits", "12123031302303103011",
         "12123031302303103011"},
        {"past unsigned 64 bits", "18446744073709551616", ""},
        {"far past 64 bits", "99999999999999999999999", ""},
        {"far below 64 bits", "-99999999999999999999999", ""},
        {"past int", "2147483648", "2147483648"},
        {"below int", "-2147483649", "-2147483649"},
        {"a fraction", "1.5", ""},
        {"an exponent", "1e300", ""},
        {"true", "true", ""},
        {"null", "null", ""},
        {"a text", "\"text\"", ""},
        {"an empty text", "\"\"", ""},
        {"a number past 64 bits as text", "\"99999999999999999999\"", ""},
        {"an array", "[0]", ""},
        {"an empty array", "[]", ""},
        {"an object", "{\"a\":0}", ""},
        {"an empty object", "{}", ""},
    };
}

std::string WithMember(const std::string& valid, const std::string& name,
                       const std::string& value) {
    Json::Value root;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(valid.data(), valid.data() + valid.size(), &root, nullptr)) {
        return valid;
    }
    // A placeholder no reply holds, replaced by the value as it is written:
    // jsoncpp would write a number past 64 bits in its own way.
    const std::string placeholder = "\x01hostile value\x01";
    Json::Value& object = root.isArray() ? root[0] : root;
    object[name] = placeholder;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::string text = Json::writeString(writer, root);
    const std::string written = Json::writeString(writer, Json::Value(placeholder));
    return text.replace(text.find(written), written.size(), value);
}

}  // namespace mirel::test

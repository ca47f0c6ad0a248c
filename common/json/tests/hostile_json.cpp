#include "common/json/tests/hostile_json.h"

namespace mirel::test {

namespace {

constexpr std::size_t kTenMegabytes = 10u << 20;

bool IsObject(const std::string& valid) {
    return !valid.empty() && valid.front() == '{';
}

// `valid` with `first` put before its first member or element.
std::string WithFirst(const std::string& valid, const std::string& first) {
    const bool empty = valid.size() == 2;
    return valid.substr(0, 1) + first + (empty ? "" : ",") + valid.substr(1);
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

}  // namespace mirel::test

#include "reader/document/document_json.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "reader/document/json_fields.h"

namespace mirel::reader::json {

namespace {

// A member's value this long gets a thread of its own.
constexpr std::size_t kThreadValueBytes = 64u << 10;
constexpr std::size_t kMaxThreads = 3;

// Finds the members of a root object without reading their values: only
// enough of JSON to tell where each value ends (strings, comments, nesting).
// Anything it does not expect ends the split, and the text is parsed whole;
// so it need not know what jsoncpp accepts beyond the plain layout.
class RootScanner {
public:
    explicit RootScanner(std::string_view text) : at_(text.data()), end_(at_ + text.size()) {}

    bool Split(std::vector<MemberText>& members) {
        if (!SkipSpace() || !Take('{')) {
            return false;
        }
        if (!SkipSpace()) {
            return false;
        }
        if (at_ != end_ && *at_ == '}') {
            return true;
        }
        while (true) {
            MemberText member;
            if (!PlainKey(member.key) || !SkipSpace() || !Take(':') || !SkipSpace()) {
                return false;
            }
            const char* start = at_;
            if (!SkipValue()) {
                return false;
            }
            member.value = std::string_view(start, static_cast<std::size_t>(at_ - start));
            members.push_back(member);
            if (!SkipSpace() || at_ == end_) {
                return false;
            }
            if (*at_ == '}') {
                return true;  // what follows the root is not read, as jsoncpp does
            }
            if (!Take(',') || !SkipSpace()) {
                return false;
            }
        }
    }

private:
    bool Take(char c) {
        if (at_ == end_ || *at_ != c) {
            return false;
        }
        ++at_;
        return true;
    }

    // White space and comments; false inside an unterminated comment.
    bool SkipSpace() {
        while (at_ != end_) {
            const char c = *at_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++at_;
            } else if (c == '/' && end_ - at_ >= 2 && at_[1] == '/') {
                // To the end of the line, which a lone CR ends too.
                while (at_ != end_ && *at_ != '\n' && *at_ != '\r') {
                    ++at_;
                }
            } else if (c == '/' && end_ - at_ >= 2 && at_[1] == '*') {
                const std::string_view rest(at_ + 2, static_cast<std::size_t>(end_ - at_ - 2));
                const std::size_t close = rest.find("*/");
                if (close == std::string_view::npos) {
                    return false;
                }
                at_ += 2 + close + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // A key without escapes: its bytes are its name.
    bool PlainKey(std::string_view& key) {
        if (!Take('"')) {
            return false;
        }
        const char* start = at_;
        while (at_ != end_ && *at_ != '"' && *at_ != '\\') {
            ++at_;
        }
        if (at_ == end_ || *at_ != '"') {
            return false;
        }
        key = std::string_view(start, static_cast<std::size_t>(at_ - start));
        ++at_;
        return true;
    }

    bool SkipString() {
        ++at_;  // the opening quote
        while (at_ != end_) {
            const char c = *at_++;
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (at_ == end_) {
                    return false;
                }
                ++at_;
            }
        }
        return false;
    }

    bool SkipValue() {
        if (at_ == end_) {
            return false;
        }
        if (*at_ == '"') {
            return SkipString();
        }
        if (*at_ != '[' && *at_ != '{') {
            // A number or a word: up to what may follow a value.
            const char* start = at_;
            while (at_ != end_ &&
                   std::string_view(",}] \t\r\n/").find(*at_) == std::string_view::npos) {
                ++at_;
            }
            return at_ != start;
        }
        std::size_t depth = 0;
        while (at_ != end_) {
            const char c = *at_;
            if (c == '"') {
                if (!SkipString()) {
                    return false;
                }
                continue;
            }
            if (c == '/') {
                const char* before = at_;
                if (!SkipSpace()) {
                    return false;
                }
                if (at_ == before) {
                    ++at_;  // a lone slash: jsoncpp's to refuse
                }
                continue;
            }
            ++at_;
            if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    const char* at_;
    const char* end_;
};

bool ParseWhole(std::string_view text, const DocumentLimits& limits, Json::Value& root) {
    return Parse(*MakeReader(limits), text, root);
}

bool ParseMembers(const std::vector<MemberText>& members, const DocumentLimits& limits,
                  Json::Value& root) {
    // Inside the root, a member's value is one level deeper than on its own.
    DocumentLimits inner = limits;
    inner.maxNesting = limits.maxNesting - 1;
    std::vector<Json::Value> values(members.size());
    std::vector<char> parsed(members.size(), 0);
    // Each value must be read to its very end: a value that jsoncpp would
    // read differently inside the whole text fails here, and the whole text
    // is parsed instead.
    auto parse = [&](std::size_t i) {
        parsed[i] = Parse(*MakeReader(inner, true), members[i].value, values[i]) ? 1 : 0;
    };

    // The longest values on threads, the others here meanwhile.
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return members[a].value.size() > members[b].value.size();
    });
    std::vector<std::thread> threads;
    std::size_t next = 0;
    for (; next < order.size() && threads.size() < kMaxThreads &&
           members[order[next]].value.size() >= kThreadValueBytes;
         ++next) {
        try {
            threads.emplace_back(parse, order[next]);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the rest is parsed here
        }
    }
    for (std::size_t i = next; i < order.size(); ++i) {
        parse(order[i]);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (std::find(parsed.begin(), parsed.end(), 0) != parsed.end()) {
        return false;
    }
    root = Json::Value(Json::objectValue);
    for (std::size_t i = 0; i < members.size(); ++i) {
        // A later member of the same name replaces the earlier, as in jsoncpp.
        root[std::string(members[i].key)] = std::move(values[i]);
    }
    return true;
}

}  // namespace

bool SplitRootObject(std::string_view text, std::vector<MemberText>& members) {
    members.clear();
    return RootScanner(text).Split(members);
}

bool ParseDocument(std::string_view text, const DocumentLimits& limits, Json::Value& root) {
    if (text.size() >= limits.splitTextBytes && limits.maxNesting > 1) {
        std::vector<MemberText> members;
        if (SplitRootObject(text, members) && ParseMembers(members, limits, root)) {
            return true;
        }
    }
    return ParseWhole(text, limits, root);
}

}  // namespace mirel::reader::json

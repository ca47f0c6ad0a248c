#pragma once

// The bodies a hostile service answers a JSON reader with, for the tests of
// every reader of outside JSON: each is a reply the reader must refuse the
// way it refuses any unusable reply, without throwing and in bounded time.

#include <string>
#include <vector>

namespace mirel::test {

struct HostileJson {
    std::string name;
    std::string body;
};

// 2,000 arrays inside each other, as the nickname of a member reply once was.
std::string DeepArrays(int depth = 2000);
// 2,000 objects inside each other.
std::string DeepObjects(int depth = 2000);

// The bodies made from `valid`, a reply the reader accepts (an object or an
// array): empty, nesting of arrays and of objects far past any bound (bare,
// 10,000 levels, and as the first member or element of `valid`), `valid` cut
// short, with a byte that is no UTF-8 between its tokens, with a comment
// that holds a quote (a block and a line comment), a bare number, `valid` in the
// other shape (an array around an object, an object around an array), and a
// reply of 10 MB: `valid` with a 10 MB text as its first member (an object),
// or 10 MB of nested arrays (an array).
std::vector<HostileJson> HostileJsonBodies(const std::string& valid);

// The bodies made from `valid` that jsoncpp reads as it reads `valid`, as a
// real service may send them: its first member (an object) or its first
// element's (an array of objects) named twice, the first time as null (the
// last one counts), a comma before its end, a script language's notice on
// the lines after it (with a "/" and a "-" in it), and a byte-order mark
// before it.
std::vector<HostileJson> ToleratedJsonBodies(const std::string& valid);

// A value a reader may find under a name it reads, where it expects another
// type or a smaller number.
struct HostileValue {
    std::string name;
    std::string json;         // the value as the reply writes it
    std::string wholeNumber;  // its decimal text when it is a whole number
                              // written as one within 64 bits (signed or
                              // not), else empty
};

// Numbers past 64 bits and past int (the feedback reply's
// 12123031302303103011 among them), a fraction, an exponent, and each other
// type: true, null, texts (a number's among them), arrays and objects.
std::vector<HostileValue> HostileValues();

// `valid` (an object, or an array whose first element is an object) with
// the member `name` of that object set to `value`, written as it stands.
std::string WithMember(const std::string& valid, const std::string& name, const std::string& value);

}  // namespace mirel::test

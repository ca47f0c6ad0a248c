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
// and as the first member or element of `valid`), `valid` cut short, with a
// byte that is no UTF-8 between its tokens, a bare number, `valid` in the
// other shape (an array around an object, an object around an array), and a
// reply of 10 MB: `valid` with a 10 MB text as its first member (an object),
// or 10 MB of nested arrays (an array).
std::vector<HostileJson> HostileJsonBodies(const std::string& valid);

}  // namespace mirel::test

#pragma once

// The service's one-value answers ("true", "0", a new member's id), read
// whatever shape they arrive in. Besides the bare text, the shapes that can
// mean nothing else are read the same: surrounding white space and a UTF-8
// byte-order mark, the value as a JSON string ("\"true\""), and an envelope
// whose only member is the value under a name that says nothing of its own
// ({"result": true}, "data", "status"). An envelope under any other name
// ({"exists": true}, {"error": "0"}) may mean the opposite and is not
// unwrapped. Like every other reply of the service, the reply is read to
// the end of its first whole value: what follows it (a script language's
// notice, a zero byte, a second value) is let be. A reply that merely
// contains the value (an HTML page, "10", "untrue", "0abc") is no answer of
// it: callers compare the answer whole.

#include <string>

namespace mirel {

// The answer the reply carries: the unwrapped value, a bare number or
// literal as it is written, or else the reply without its byte-order mark
// and surrounding white space.
std::string ServiceAnswer(const std::string& reply);

}  // namespace mirel

#pragma once

// The service's one-value answers ("true", "0", a new member's id), read
// whatever shape they arrive in. Besides the bare text, the shapes that can
// mean nothing else are read the same: surrounding white space and a UTF-8
// byte-order mark, the value as a JSON string ("\"true\""), and an envelope
// whose only member is the value under a name that says nothing of its own
// ({"result": true}, "data", "status"). An envelope under any other name
// ({"exists": true}, {"error": "0"}) may mean the opposite and is not
// unwrapped. A reply that merely contains the value (an HTML page, "10",
// "true, but") is no answer of it: callers compare the answer whole.

#include <string>

namespace mirel {

// The answer the reply carries: the unwrapped value, or else the reply
// without its byte-order mark and surrounding white space.
std::string ServiceAnswer(const std::string& reply);

}  // namespace mirel

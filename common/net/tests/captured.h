#pragma once

// Reads the test service's capture of the requests it received.
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_service.h"

namespace mirel::test {

struct CapturedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

std::vector<CapturedRequest> Captured(TestService& service);
// The same from the service's JSON text of its requests (GET /__control/requests).
std::vector<CapturedRequest> ParseCaptured(const std::string& text);

}  // namespace mirel::test

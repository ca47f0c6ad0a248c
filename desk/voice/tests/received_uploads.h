#pragma once

// The spoken answers the local test service took, as its read-back lists
// them (tests/service/routes/voice.py).

#include <string>
#include <vector>

namespace voice_test {

struct ReceivedPart {
    std::string name;
    std::string filename;      // "(none)" for a part without one
    std::string content_type;  // "(none)" for a part without one
    std::string data;
};

struct ReceivedUpload {
    std::string content_type;
    std::vector<ReceivedPart> parts;
};

// Oldest first; empty (and a test failure) when the read-back fails.
std::vector<ReceivedUpload> ReceivedUploads(const std::string& service_base_url);

// The parts' names in order.
std::vector<std::string> PartNames(const ReceivedUpload& upload);

}  // namespace voice_test

/*
 * Reads back the uploads the local test service recorded, using one GET on the upload path, which
 * answers with a JSON array. Each entry gives the request's content type and its parts, and every
 * part's data is Base64-decoded into bytes. If the GET or the JSON fails, a gtest failure is added
 * and an empty list is returned, so a caller's size check fails too.
 */
#include "desk/voice/tests/received_uploads.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/crypto/base64.h"
#include "common/net/http_request.h"

namespace voice_test {

namespace {

// The same path the uploads are posted to; a GET on it returns the list.
constexpr char kUploadPath[] = "/service/ctbj/ctbj/upsounds";

// A missing or non-string field becomes "(none)", which is where ReceivedPart's "(none)" filename
// and content type come from.
std::string Text(const Json::Value& value) {
    return value.isString() ? value.asString() : "(none)";
}

}  // namespace

std::vector<ReceivedUpload> ReceivedUploads(const std::string& service_base_url) {
    std::string reply;
    if (mirel::HttpGet(service_base_url + kUploadPath, reply, curl_easy_init()) != CURLE_OK) {
        ADD_FAILURE() << "the service's read-back failed";
        return {};
    }
    Json::Value root;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors) ||
        !root.isArray()) {
        ADD_FAILURE() << "not a list: " << reply;
        return {};
    }
    std::vector<ReceivedUpload> uploads;
    for (const Json::Value& upload : root) {
        ReceivedUpload received;
        received.content_type = Text(upload["content_type"]);
        for (const Json::Value& part : upload["parts"]) {
            const std::vector<std::uint8_t> bytes = mirel::Base64Decode(Text(part["data"]));
            received.parts.push_back({Text(part["name"]), Text(part["filename"]),
                                      Text(part["content_type"]),
                                      std::string(bytes.begin(), bytes.end())});
        }
        uploads.push_back(received);
    }
    return uploads;
}

std::vector<std::string> PartNames(const ReceivedUpload& upload) {
    std::vector<std::string> names;
    for (const ReceivedPart& part : upload.parts) {
        names.push_back(part.name);
    }
    return names;
}

}  // namespace voice_test

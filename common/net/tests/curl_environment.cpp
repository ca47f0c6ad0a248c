// libcurl's global set-up for every test binary of the network library, as
// the program does it at start.
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

class CurlEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK); }
    void TearDown() override { curl_global_cleanup(); }
};

const testing::Environment* const g_CurlEnvironment =
    testing::AddGlobalTestEnvironment(new CurlEnvironment);

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/net/http_request.h"
#include "desk/pages/service_picture.h"
#include "platform/win/files.h"
#include "tests/support/png_file.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

class ServicePictureTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:8123", 1); }
    mirel::test::TestHome home_;
};

TEST_F(ServicePictureTest, NamesFromTheServiceNeverBecomePaths) {
    const std::string folder = home_.DataHome() + "/Mirel/pictures/msct/";
    for (const std::string path :
         {"/upload/photo/a.JPG", "../../Cookies", "/x/../../../etc/passwd", "Cookies",
          "/a/b.png?size=1", "/a/b.verylongext", "/a/b.p/g", ""}) {
        const std::string file = win::ToSystemPath(mirel::ServicePictureFile(L"msct", path));
        ASSERT_EQ(file.rfind(folder, 0), 0u) << path << " -> " << file;
        const std::string name = file.substr(folder.size());
        EXPECT_EQ(name.find('/'), std::string::npos) << path;
        EXPECT_GE(name.size(), 64u) << path;
    }
    EXPECT_TRUE(mirel::test::PathExists(folder));
    const auto name = [&](const char* path) {
        const std::string file = win::ToSystemPath(mirel::ServicePictureFile(L"msct", path));
        return file.substr(file.find_last_of('/') + 1);
    };
    EXPECT_EQ(name("/a/b.JPG").substr(64), ".jpg");
    EXPECT_EQ(name("/a/b.png?size=1").substr(64), ".png");
    EXPECT_EQ(name("/a/b.verylongext").substr(64), "");
    EXPECT_NE(name("/a/b.png"), name("/a/c.png"));
    EXPECT_EQ(name("/a/b.png"), name("/a/b.png"));
}

TEST_F(ServicePictureTest, AKindThatIsNoPlainNameGetsNoFile) {
    for (const std::wstring kind : {L"", L"..", L"a/b", L"../main", L"a b"}) {
        EXPECT_TRUE(mirel::ServicePictureFile(kind, "/a.png").empty());
    }
}

TEST_F(ServicePictureTest, AddressesComeFromTheServiceRootOrAreWebAddresses) {
    struct Case {
        const char* path;
        const char* url;
    };
    for (const Case& c :
         {Case{"/upload/a.png", "http://127.0.0.1:8123/upload/a.png"},
          Case{"http://pics.example/a.png", "http://pics.example/a.png"},
          Case{"https://pics.example/a.png", "https://pics.example/a.png"},
          Case{"HTTPS://pics.example/a.png", "HTTPS://pics.example/a.png"},
          Case{"Http://pics.example:8080/a", "Http://pics.example:8080/a"},
          Case{"http://127.0.0.1:8123@evil.example/a.png", ""},
          // Read two ways: libcurl would reach the host after "\\@", and
          // 127.0.0.1 for "127.1".
          Case{"http://pics.example\\@evil.example/a.png", ""},
          Case{"http://pics.example:80\\@127.0.0.1:8123/a.png", ""},
          Case{"http://127.1:8123/a.png", ""}, Case{"http://pics.example%2F@evil.example/", ""},
          Case{"https://pics.example:99999/a.png", ""}, Case{"http:/pics.example/a.png", ""},
          Case{"http://", ""}, Case{"//evil.example/a.png", ""}, Case{"upload/a.png", ""},
          Case{"file:///etc/passwd", ""}, Case{"javascript:alert(1)", ""}, Case{"/a b.png", ""},
          Case{"/a\r\nHost: x", ""}, Case{"", ""}}) {
        EXPECT_EQ(mirel::ServicePictureUrl(c.path), c.url) << c.path;
    }
}

// A picture is kept only when it is one the window can show, whole and
// within the byte limit; anything else leaves the old picture.
TEST_F(ServicePictureTest, OnlyAShowablePictureReplacesTheOldOne) {
    mirel::test::TestService service;
    const std::string gigabyte = std::to_string(1u << 30);
    ASSERT_TRUE(service.SetRule(R"({"path": "/huge.png", "body": "\u0089PNG", "repeat_to": )" +
                                gigabyte + "}"));
    ASSERT_TRUE(service.SetRule(R"({"path": "/page.png", "body": "<html>busy</html>"})"));
    const std::wstring file = win::FromSystemPath(home_.Tmp() + "/picture.png");
    const std::string old_file = home_.Tmp() + "/old.png";
    ASSERT_TRUE(mirel::test::WriteBlankPng(old_file, 4, 4));
    const std::string old_bytes = mirel::test::ReadFile(old_file);
    struct Case {
        const char* path;
        int result;
    } cases[] = {
        {"/pictures/blank.png?w=20000&h=20000", mirel::kDownloadRefused},
        {"/pictures/blank.png?w=4097&h=1", mirel::kDownloadRefused},
        {"/huge.png", mirel::kDownloadTooLarge},
        {"/page.png", mirel::kDownloadRefused},
        {"/pictures/blank.png?w=4096&h=4096", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        mirel::test::WriteFile(win::ToSystemPath(file), old_bytes);
        EXPECT_EQ(mirel::DownloadServicePicture(service.BaseUrl() + c.path, file, 5, 60), c.result);
        EXPECT_TRUE(mirel::IsShowablePicture(file));
        EXPECT_EQ(mirel::test::ReadFile(win::ToSystemPath(file)) == old_bytes, c.result != 0);
    }
    mirel::test::WriteFile(win::ToSystemPath(file), "<html>");
    EXPECT_FALSE(mirel::IsShowablePicture(file));
    EXPECT_FALSE(mirel::IsShowablePicture(L""));
}

}  // namespace

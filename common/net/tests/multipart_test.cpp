/*
 * Tests CHttpHelper::PostMultipart and the CMultipartForm builder against a TestService that
 * records every request. PostMultipart takes an array of HttpFormField and a count, and writes
 * text parts before file parts between lines of the fixed boundary B. It sends browser-like
 * headers with the posted URL as Referer and leaves the reply in the caller's string. It returns 0
 * on success and -1 when a file cannot be read or the request fails. Given a window and a message
 * number, it also posts that message once it ends. CMultipartForm builds a body part by part with
 * a boundary based on the current time.
 */
#include "common/net/multipart.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "common/net/tests/captured.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using mirel::CHttpHelper;
using mirel::CMultipartForm;
using mirel::HttpFormField;
using mirel::test::Captured;
using mirel::test::TestHome;
using mirel::test::TestService;
using mirel::test::WriteFile;

// The boundary every PostMultipart body must use: in the opening line, between parts and, followed
// by "--", at the end.
const std::string B = "----------BeautifulBoundary----------";
// Sixteen bytes that include a NUL, a CR LF and "--", so only a byte-exact copy of the file in the
// body matches.
const std::string kPicture("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n--", 16);

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Text fields carry no local path. File fields carry the name shown to the server and the path
// read from disk.
HttpFormField Text(const std::string& name, const std::string& value) {
    return {mirel::kFormFieldText, name, value, ""};
}

HttpFormField File(const std::string& name, const std::string& file_name, const std::string& path) {
    return {mirel::kFormFieldFile, name, file_name, path};
}

class PostMultipart : public testing::Test {
protected:
    void SetUp() override {
        picture_ = home_.Tmp() + "/photo.jpg";
        WriteFile(picture_, kPicture);
        // Every test posts here unless it names another path; the reply "1" marks success.
        ASSERT_TRUE(service_.SetRule(R"({"path": "/service/grzx/feedback/addFeedbackForPc",
                                         "body": "1"})"));
    }
    std::wstring Url(const std::string& path = "/service/grzx/feedback/addFeedbackForPc") const {
        return Wide(service_.BaseUrl() + path);
    }

    TestHome home_;
    TestService service_;
    std::string picture_;
    CHttpHelper helper_;
};

TEST_F(PostMultipart, SendsTheFormByteForByteWithItsHeaders) {
    HttpFormField fields[] = {Text("title", "Hello"),
                              File("pic", "photo.jpg", picture_),
                              Text("empty", ""),
                              {7, "skipped", "x", ""}};
    std::string reply = "stale";
    ASSERT_EQ(helper_.PostMultipart(Url() + L"?q=1", fields, 4, reply), 0);
    EXPECT_EQ(reply, "1");

    const std::string separator = "\r\n--" + B + "\r\n";
    // Text parts come first in their given order, then the file part, whatever the order in the
    // array. The file part carries Content-Type image/jpeg, and the body ends with "--" after the
    // closing boundary.
    const std::string expected =
        "--" + B + "\r\n" + "Content-Disposition: form-data; name=\"title\"; \r\n\r\nHello" +
        separator + "Content-Disposition: form-data; name=\"empty\"; \r\n\r\n" + separator +
        "Content-Disposition: form-data; name=\"pic\"; filename=\"photo.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        kPicture + "\r\n--" + B + "--\r\n";
    auto requests = Captured(service_);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    // The request path is checked without "?q=1", while the Referer below carries the full URL
    // including it.
    EXPECT_EQ(request.path, "/service/grzx/feedback/addFeedbackForPc");
    EXPECT_EQ(request.body, expected);
    // Content-Length counts the exact bytes of the body above.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=" + B);
    EXPECT_EQ(request.Header("Referer"),
              service_.BaseUrl() + "/service/grzx/feedback/addFeedbackForPc?q=1");
    EXPECT_EQ(request.Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:22.0) Gecko/20100101 Firefox/22.0");
    EXPECT_EQ(request.Header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(request.Header("Accept-Language"), "zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3");
    // gzip is advertised here, which the decompression test below relies on.
    EXPECT_EQ(request.Header("Accept-Encoding"), "gzip, deflate");
}

TEST_F(PostMultipart, WithoutTextFieldsTheFirstFileFollowsTheOpeningLine) {
    HttpFormField fields[] = {File("pic", "C:\\Users\\me\\photo.jpg", picture_)};
    std::string reply;
    ASSERT_EQ(helper_.PostMultipart(Url(), fields, 1, reply), 0);
    auto requests = Captured(service_);
    ASSERT_EQ(requests.size(), 1u);
    // With no text field, the opening line is followed at once by a separator, leaving an empty
    // part before the file part. Only "photo.jpg", the last component of the given path, is sent
    // as the filename.
    EXPECT_EQ(requests[0].body,
              "--" + B + "\r\n" + "\r\n--" + B + "\r\n" +
                  "Content-Disposition: form-data; name=\"pic\"; filename=\"photo.jpg\"\r\n"
                  "Content-Type: image/jpeg\r\n\r\n" +
                  kPicture + "\r\n--" + B + "--\r\n");
}

TEST_F(PostMultipart, NamesCannotBreakTheirPart) {
    HttpFormField fields[] = {Text("a\"b\r\nX-Evil: 1", "v"),
                              File("f", "../x\"y\r\n.jpg", picture_)};
    std::string reply;
    ASSERT_EQ(helper_.PostMultipart(Url(), fields, 2, reply), 0);
    auto requests = Captured(service_);
    ASSERT_EQ(requests.size(), 1u);
    // Quote, CR and LF in names become %22, %0D and %0A, so a name cannot close its quotes or
    // start a header. The file name also loses its "../" prefix.
    EXPECT_NE(requests[0].body.find("name=\"a%22b%0D%0AX-Evil: 1\"; \r\n"), std::string::npos);
    EXPECT_NE(requests[0].body.find("filename=\"x%22y%0D%0A.jpg\"\r\n"), std::string::npos);
}

TEST_F(PostMultipart, AnUnreadableFileSendsNothing) {
    HttpFormField fields[] = {Text("t", "v"), File("pic", "gone.jpg", home_.Tmp() + "/gone.jpg")};
    std::string reply = "stale";
    // A missing file stops the post before anything is sent, and the stale reply is cleared.
    EXPECT_EQ(helper_.PostMultipart(Url(), fields, 2, reply), -1);
    EXPECT_EQ(reply, "");
    // A folder fails the same way, and neither attempt reaches the service.
    fields[1].localPath = home_.Tmp();  // a folder is no picture either
    EXPECT_EQ(helper_.PostMultipart(Url(), fields, 2, reply), -1);
    EXPECT_TRUE(Captured(service_).empty());
}

TEST_F(PostMultipart, FailuresAreReportedWithAnEmptyReply) {
    ASSERT_TRUE(service_.SetRule(R"({"path": "/broken", "status": 500, "body": "trace"})"));
    HttpFormField fields[] = {Text("t", "v")};
    std::string reply = "stale";
    // A 500 answer is a failure with an empty reply; its "trace" page is not passed on.
    EXPECT_EQ(helper_.PostMultipart(Url("/broken"), fields, 1, reply), -1);
    EXPECT_EQ(reply, "");
    reply = "stale";
    // Nothing listens on port 1, so the connection fails, and the reply is emptied here as well.
    EXPECT_EQ(helper_.PostMultipart(L"http://127.0.0.1:1/x", fields, 1, reply), -1);
    EXPECT_EQ(reply, "");
}

TEST_F(PostMultipart, KeepsTheReplysHeadDecompressedAndUpToANul) {
    std::string text(5000, 'r');
    ASSERT_TRUE(service_.SetRule(R"({"path": "/long", "body": ")" + text + R"("})"));
    HttpFormField fields[] = {Text("t", "v")};
    std::string reply;
    ASSERT_EQ(helper_.PostMultipart(Url("/long"), fields, 1, reply), 0);
    // Only the first 4096 bytes of the 5000-byte reply are kept.
    EXPECT_EQ(reply, std::string(4096, 'r'));

    // A gzip reply arrives as its text, since gzip is advertised.
    std::string plain = "{\"result\":1}";
    // compressBound covers the zlib format; 32 more bytes leave room for the larger gzip header
    // and trailer.
    uLongf size = compressBound(plain.size()) + 32;
    std::string packed(size, '\0');
    z_stream stream{};
    // windowBits 31 is 15 plus 16, which makes zlib write a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(plain.data());
    stream.avail_in = plain.size();
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = size;
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // Encodes the packed bytes as base64 for the rule's body_base64. Each group of three bytes
    // gives four characters, and a last group of one or two bytes is padded with "=" to four.
    for (size_t i = 0; i < packed.size(); i += 3) {
        unsigned group = static_cast<unsigned char>(packed[i]) << 16;
        group |= i + 1 < packed.size() ? static_cast<unsigned char>(packed[i + 1]) << 8 : 0;
        group |= i + 2 < packed.size() ? static_cast<unsigned char>(packed[i + 2]) : 0;
        encoded += kAlphabet[(group >> 18) & 63];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += i + 1 < packed.size() ? kAlphabet[(group >> 6) & 63] : '=';
        encoded += i + 2 < packed.size() ? kAlphabet[group & 63] : '=';
    }
    ASSERT_TRUE(service_.SetRule(R"({"path": "/gz", "body_base64": ")" + encoded +
                                 R"(", "headers": {"Content-Encoding": "gzip"}})"));
    // reply still holds the 4096 bytes from above, so this also shows the reply is replaced, not
    // appended to.
    ASSERT_EQ(helper_.PostMultipart(Url("/gz"), fields, 1, reply), 0);
    EXPECT_EQ(reply, plain);

    ASSERT_TRUE(service_.SetRule(R"({"path": "/nul", "body_base64": "b2sAbW9yZQ=="})"));
    ASSERT_EQ(helper_.PostMultipart(Url("/nul"), fields, 1, reply), 0);
    // The stored body comes back as just "ok".
    EXPECT_EQ(reply, "ok");
}

// A private message number above WM_APP, which the test window counts.
constexpr win::UINT kReplyReady = win::WM_APP + 7;
int g_replies_ready = 0;

win::LRESULT CountRepliesReady(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    // Only this message with both parameters zero is counted; everything goes on to the default
    // handler.
    if (msg == kReplyReady && wParam == 0 && lParam == 0) {
        ++g_replies_ready;
    }
    return win::DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(PostMultipart, AWaitingWindowLearnsTheEndOfEveryPost) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    win::WNDCLASSW wc;
    wc.lpfnWndProc = &CountRepliesReady;
    wc.lpszClassName = L"ReplyReadyCounter";
    win::RegisterClassW(&wc);
    win::HWND hwnd = win::CreateWindowExW(0, L"ReplyReadyCounter", L"", win::WS_POPUP, 0, 0, 10, 10,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HttpFormField fields[] = {Text("t", "v")};
    std::string reply;
    // Posted by the post itself, after its reply is set: a success, a
    // failure, a form that cannot be read.
    EXPECT_EQ(helper_.PostMultipart(Url(), fields, 1, reply, hwnd, kReplyReady), 0);
    // Nothing listens on port 1, so this post fails and still sends its notice.
    EXPECT_EQ(helper_.PostMultipart(L"http://127.0.0.1:1/x", fields, 1, reply, hwnd, kReplyReady),
              -1);
    HttpFormField missing[] = {File("pic", "gone.jpg", home_.Tmp() + "/gone.jpg")};
    EXPECT_EQ(helper_.PostMultipart(Url(), missing, 1, reply, hwnd, kReplyReady), -1);
    // The notices arrive only while messages are pumped; PumpUntil returns true once all three
    // have been counted.
    EXPECT_TRUE(win::PumpUntil([] { return g_replies_ready == 3; }, 5000));
    // Without a window nothing is posted anywhere.
    EXPECT_EQ(helper_.PostMultipart(Url(), fields, 1, reply), 0);
    // A short pump gives any stray notice time to arrive before the count is checked again.
    win::PumpMessages(50);
    EXPECT_EQ(g_replies_ready, 3);
    win::DestroyWindow(hwnd);
}

TEST(MultipartForm, BuildsItsBodyPartByPart) {
    TestHome home;
    WriteFile(home.Tmp() + "/mr.mp3", "abc");
    CMultipartForm form;
    const std::string b = form.Boundary();
    // The boundary is 27 dashes followed by the current time in decimal, so its length is checked
    // against the digits of time(nullptr).
    ASSERT_EQ(b.size(), 27u + std::to_string(static_cast<long>(time(nullptr))).size());
    EXPECT_EQ(b.substr(0, 27), std::string(27, '-'));
    EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=" + b);

    form.AddField("mid", "%s%n");
    // The form's own content type is passed as the file part's type, and it appears verbatim in
    // the body below.
    EXPECT_TRUE(form.AddFile("test", Wide(home.Tmp() + "/mr.mp3"), form.ContentType()));
    // A missing file returns false and adds no part to the body.
    EXPECT_FALSE(form.AddFile("gone", Wide(home.Tmp() + "/gone.mp3"), "audio/mpeg"));
    form.Finish();
    // This body differs from PostMultipart's in several ways. It starts with CR LF before the
    // first boundary, and field parts have no trailing "; ". The file part gives Content-Length 3
    // for the raw file but holds the four characters "YWJj" instead of the raw bytes. The value
    // "%s%n" arrives exactly as given.
    EXPECT_EQ(form.Body(),
              "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"mid\"\r\n\r\n%s%n" +
                  "\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"test\"; filename=\"mr.mp3\"\r\n"
                  "Content-Length: 3\r\nContent-Type: multipart/form-data; boundary=" +
                  b + "\r\n\r\nYWJj" + "\r\n--" + b + "--\r\n");
}

}  // namespace

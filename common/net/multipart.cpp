/*
 * Builds multipart/form-data bodies in two ways, and sends one of them with libcurl.
 * CHttpHelper::Send reads every file field whole and writes the body with WriteMultipartBody: all
 * text parts first, then the file parts, each labelled image/jpeg. It posts the body over HTTP/1.0
 * with browser-like headers to the URL stripped of its query and fragment, keeps a capped reply,
 * and wipes the body on every return. CMultipartForm instead grows m_Body part by part through
 * AddField and AddFile, which base64-encodes the file, and Finish must be called last to close the
 * body.
 */
#include "common/net/multipart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/crypto/base64.h"
#include "common/crypto/secure_wipe.h"
#include "common/net/curl_handle.h"
#include "common/sysutil/text_conversion.h"
#include "platform/win/files.h"
#include "platform/win/ui/window.h"

namespace mirel {

namespace {

constexpr char kCrlf[] = "\r\n";
// What a part's head takes besides its (escaped) name and file name.
constexpr size_t kPartHeadBytes = 128;
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:22.0) Gecko/20100101 Firefox/22.0";

// The whole content of a regular file; false for anything that cannot be
// read to its end (a folder, a missing file, a read error).
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // O_CLOEXEC keeps the descriptor from being inherited by a process started while the file is
    // open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    // Folders, devices and pipes fail here before any read.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string content;
    char buffer[65536];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 is the end of the file and succeeds; a negative one other than EINTR is a
        // read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // On failure the caller's string is left untouched.
    if (ok) {
        bytes = std::move(content);
    }
    return ok;
}

// A header value may not carry a line break of its own.
std::string OneLine(const std::string& text) {
    // Dropping CR and LF keeps the text from ending the header line and starting another header.
    std::string line;
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            line += c;
        }
    }
    return line;
}

struct CappedReply {
    std::string text;
    // Set when the cap cut the reply short; Send then takes the resulting write error as a
    // complete reply.
    bool full = false;
};

size_t WriteCappedReply(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<CappedReply*>(user);
    size_t bytes = size * count;
    // The text never passes the cap, since at most room bytes are appended, so this cannot wrap.
    // Example: with 10 bytes of room, a 25-byte chunk keeps its first 10 and ends the transfer.
    size_t room = CHttpHelper::kMaxReplyBytes - reply->text.size();
    if (bytes > room) {
        // What does not fit is not wanted: keep the head and stop reading.
        reply->text.append(data, room);
        reply->full = true;
        return 0;
    }
    reply->text.append(data, bytes);
    return bytes;
}

}  // namespace

// Only the quote, CR and LF become percent codes, so a name cannot close its quoted value or the
// header line: a"b gives a%22b. A '%' already in the name passes unchanged.
std::string EscapeFormName(const std::string& name) {
    std::string escaped;
    for (char c : name) {
        switch (c) {
            case '"':
                escaped += "%22";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string FormFileBaseName(const std::string& path) {
    // Both separators count: "C:\dir/x.jpg" gives "x.jpg", and a path without one is returned
    // whole.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CHttpHelper::WriteMultipartBody(const HttpFormField* fields, int count,
                                    std::string& body) const {
    const std::string boundary = kBoundary;
    const std::string separator = kCrlf + ("--" + boundary) + kCrlf;
    // A form may carry a password's cipher text. The files are read first so
    // that the body is reserved once and never outgrows (and leaves behind)
    // a buffer, and the parts go in piece by piece, through no temporary.
    std::vector<std::string> files(static_cast<size_t>(std::max(count, 0)));
    // Two separators cover the opening and closing boundary lines.
    size_t size = 2 * separator.size();
    for (int i = 0; i < count; ++i) {
        const HttpFormField& field = fields[i];
        if (field.kind == kFormFieldFile && !ReadWholeFile(field.localPath, files[i])) {
            body.clear();
            return -1;
        }
        // Three times the name and value length allows for every character becoming a three-byte
        // %XX escape. Example: name "a", value "b" and a 10-byte file add one separator plus 128 +
        // 6 + 10.
        size += separator.size() + kPartHeadBytes + 3 * (field.name.size() + field.value.size()) +
                files[i].size();
    }
    body.clear();
    body.reserve(size);
    body += "--";
    body += boundary;
    body += kCrlf;
    // The text parts, one separator between each two; the files bring their
    // own.
    bool first = true;
    for (int i = 0; i < count; ++i) {
        // The first text part follows the opening boundary line directly, and each later one gets
        // a separator.
        if (fields[i].kind != kFormFieldText) {
            continue;
        }
        if (!first) {
            body += separator;
        }
        first = false;
        body += "Content-Disposition: form-data; name=\"";
        body += EscapeFormName(fields[i].name);
        body += "\"; ";
        body += kCrlf;
        body += kCrlf;
        body += fields[i].value;
    }
    for (int i = 0; i < count; ++i) {
        if (fields[i].kind != kFormFieldFile) {
            continue;
        }
        body += separator;
        body += "Content-Disposition: form-data; name=\"";
        body += EscapeFormName(fields[i].name);
        body += "\"; filename=\"";
        body += EscapeFormName(FormFileBaseName(fields[i].value));
        body += "\"";
        body += kCrlf;
        body += "Content-Type: image/jpeg";
        body += kCrlf;
        body += kCrlf;
        // The file bytes go in raw, so the body can hold any byte, including zero.
        body += files[static_cast<size_t>(i)];
    }
    body += kCrlf;
    body += "--";
    body += boundary;
    body += "--";
    body += kCrlf;
    return 0;
}

int CHttpHelper::PostMultipart(const std::wstring& url, const HttpFormField* fields, int count,
                               std::string& reply, win::HWND notify, win::UINT notify_message,
                               const std::atomic<bool>* stop) {
    const int result = Send(url, fields, count, reply, stop);
    // The message is posted whatever the result and carries 0 in both parameters; the outcome is
    // only in the return value.
    if (notify) {
        win::PostMessageW(notify, notify_message, 0, 0);
    }
    return result;
}

int CHttpHelper::Send(const std::wstring& url, const HttpFormField* fields, int count,
                      std::string& reply, const std::atomic<bool>* stop) const {
    reply.clear();
    std::string address = WideToUtf8(url);
    // Only the request target loses the query and fragment; the Referer below still carries the
    // whole address.
    std::string target = address.substr(0, address.find_first_of("?#"));
    std::string body;
    // The body may hold a password's cipher text: wiped on every way out.
    const ScopedWipe wipe_body(body);
    if (WriteMultipartBody(fields, count, body) != 0) {
        return -1;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return -1;
    }
    CurlHeaderList headers;
    std::string content_type =
        std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
    std::string referer = "Referer:" + OneLine(address);
    // A header that cannot be appended ends the send with -1. The empty "Expect:" stops libcurl
    // from sending its Expect: 100-continue header and waiting for the server's go-ahead.
    for (const char* line :
         {content_type.c_str(), referer.c_str(),
          "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
          "Accept-Language: zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3", "Expect:"}) {
        if (!AppendHeader(headers, line)) {
            return -1;
        }
    }
    CappedReply answer;
    CURL* handle = curl.get();
    ApplyCommonCurlOptions(handle);
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // libcurl decodes what it advertises, so the reply is read as text.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    SetPostBody(handle, body);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteCappedReply);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    // A transfer slower than 1 byte/s for 30 s is ended; the whole transfer may last 300 s, with
    // 10 s to connect.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 300L);
    if (stop) {
        EndTransferWhenStopped(handle, stop);
    }
    CURLcode result = PerformTransfer(handle);
    // A write error counts as complete only when the cap filled; any other failure returns -1.
    bool complete = result == CURLE_OK || (result == CURLE_WRITE_ERROR && answer.full);
    long status = ResponseStatus(handle);
    // Statuses from 200 to 399 are accepted, so a redirect status without a following request
    // still counts as success.
    if (!complete || status < 200 || status >= 400) {
        return -1;
    }
    // strnlen cuts the reply at its first zero byte: "ok\0junk" gives "ok".
    reply.assign(answer.text.c_str(), strnlen(answer.text.data(), answer.text.size()));
    return 0;
}

// Members are initialized in declaration order, and m_ContentType is built from m_Boundary, so
// m_Boundary must stay declared first.
CMultipartForm::CMultipartForm()
    : m_Boundary(MakeBoundary()), m_ContentType("multipart/form-data; boundary=" + m_Boundary) {}

std::string CMultipartForm::MakeBoundary() {
    // The seconds are cut to 32 bits and read as signed, so the digits may carry a minus sign.
    auto seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
    return std::string(27, '-') + std::to_string(seconds);
}

void CMultipartForm::AddField(const std::string& name, const std::string& value) {
    // Each part opens with CRLF and its delimiter, so the body begins with a CRLF before the first
    // boundary.
    m_Body += kCrlf + ("--" + m_Boundary) + kCrlf + "Content-Disposition: form-data; name=\"" +
              EscapeFormName(name) + "\"" + kCrlf + kCrlf + value;
}

bool CMultipartForm::AddFile(const std::string& name, const std::wstring& path,
                             const std::string& contentType) {
    std::string local = win::ToSystemPath(path);
    std::string bytes;
    // An unreadable file returns false and leaves m_Body unchanged.
    if (!ReadWholeFile(local, bytes)) {
        return false;
    }
    std::string encoded;
    // The file goes as base64 text, while the Content-Length header below gives the raw byte
    // count.
    Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), encoded);
    m_Body += kCrlf + ("--" + m_Boundary) + kCrlf + "Content-Disposition: form-data; name=\"" +
              EscapeFormName(name) + "\"; filename=\"" + EscapeFormName(FormFileBaseName(local)) +
              "\"" + kCrlf + "Content-Length: " + std::to_string(bytes.size()) + kCrlf +
              "Content-Type: " + OneLine(contentType) + kCrlf + kCrlf + encoded;
    return true;
}

void CMultipartForm::Finish() {
    // Writes the closing delimiter; parts added after Finish would come after it.
    m_Body += kCrlf + ("--" + m_Boundary) + "--" + kCrlf;
}

}  // namespace mirel

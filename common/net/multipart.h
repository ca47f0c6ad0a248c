#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/win/ui/types.h"

namespace mirel {

inline constexpr std::uint8_t kFormFieldText = 1;
inline constexpr std::uint8_t kFormFieldFile = 2;

// One field of a form for CHttpHelper::PostMultipart.
struct HttpFormField {
    std::uint8_t kind = 0;  // kFormFieldText or kFormFieldFile; other kinds are skipped
    std::string name;
    std::string value;      // text: the value; file: the file name sent as filename
    std::string localPath;  // file: the file whose bytes are sent (UTF-8)
};

// Sends a whole multipart/form-data form in one blocking POST.
class CHttpHelper {
public:
    // The boundary of every form this helper sends.
    static constexpr const char* kBoundary = "----------BeautifulBoundary----------";
    // The most reply bytes a post keeps.
    static constexpr size_t kMaxReplyBytes = 4096;

    CHttpHelper() = default;
    virtual ~CHttpHelper() = default;

    // Posts the fields to the URL (its query is not sent). 0 when the
    // service answered with a success status: reply then holds the reply's
    // text (at most kMaxReplyBytes, up to its first NUL byte). -1 when a file
    // cannot be read, the request cannot be made or sent, or the service
    // answers with an error status: reply is then empty. With a `notify`
    // window, `notify_message` (wParam 0, lParam 0; MirelDesk's windows wait
    // for WM_MRDK_HTTP_REPLY_READY) is posted to it once the reply is set,
    // whatever the outcome, so a window that waits for the post always
    // learns its end. The post ends early (-1) soon
    // after `stop`, when given, becomes true.
    int PostMultipart(const std::wstring& url, const HttpFormField* fields, int count,
                      std::string& reply, win::HWND notify = nullptr, win::UINT notify_message = 0,
                      const std::atomic<bool>* stop = nullptr);

    // Builds the form's body into body: the text fields first, then the
    // files. 0 on success; -1 when a file cannot be read (body is then empty).
    int WriteMultipartBody(const HttpFormField* fields, int count, std::string& body) const;

private:
    int Send(const std::wstring& url, const HttpFormField* fields, int count, std::string& reply,
             const std::atomic<bool>* stop) const;
};

// Builds a multipart/form-data body in memory; the caller sends it.
class CMultipartForm {
public:
    CMultipartForm();
    ~CMultipartForm() = default;

    // 27 hyphens and the current time in seconds since 1970.
    static std::string MakeBoundary();

    void AddField(const std::string& name, const std::string& value);
    // Appends the file's content in Base64; false (and no part) when the file
    // cannot be read.
    bool AddFile(const std::string& name, const std::wstring& path, const std::string& contentType);
    void Finish();

    const std::string& Boundary() const { return m_Boundary; }
    // "multipart/form-data; boundary=" and the boundary.
    const std::string& ContentType() const { return m_ContentType; }
    const std::string& Body() const { return m_Body; }

private:
    std::string m_Boundary;
    std::string m_ContentType;
    std::string m_Body;
};

// A name for a Content-Disposition parameter: double quotes and line breaks
// are percent-escaped so that no name can end its header or its part.
std::string EscapeFormName(const std::string& name);

// The last component of a path given with "/" or "\" separators.
std::string FormFileBaseName(const std::string& path);

}  // namespace mirel

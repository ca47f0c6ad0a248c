#include "desk/pages/service_picture.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

#include "common/crypto/hex.h"
#include "common/net/curl_handle.h"
#include "common/net/http_request.h"
#include "common/net/service_root.h"
#include "common/sysutil/folder_utils.h"
#include "common/sysutil/path_join.h"
#include "platform/duilib/ui_picture_check.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "weburl/web_url.h"

namespace mirel {
namespace {

bool IsPlainName(const std::wstring& name) {
    if (name.empty()) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
               c == L'_' || c == L'-';
    });
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr)) {
        return {};
    }
    return BytesToHex(digest, length);
}

// ".png" of "/a/b.PNG?x=1"; empty when the last part has no short,
// plain extension.
std::string PictureExtension(const std::string& path) {
    std::string last = path.substr(0, path.find_first_of("?#"));
    const size_t slash = last.find_last_of('/');
    if (slash != std::string::npos) {
        last.erase(0, slash + 1);
    }
    const size_t dot = last.find_last_of('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string extension = last.substr(dot + 1);
    if (extension.empty() || extension.size() > 5) {
        return {};
    }
    for (char& c : extension) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return "." + extension;
}

bool HasControlOrBlank(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::wstring ServicePictureFile(const std::wstring& kind, const std::string& servicePath) {
    if (!IsPlainName(kind)) {
        return {};
    }
    const std::string hash = Sha256Hex(servicePath);
    if (hash.empty()) {
        return {};
    }
    const std::wstring folder =
        JoinPath(JoinPath(win::GetLocalAppDataFolder(), L"Mirel/pictures"), kind);
    if (!CreateFolderPath(folder)) {
        return {};
    }
    const std::string name = hash + PictureExtension(servicePath);
    return JoinPath(folder, std::wstring(name.begin(), name.end()));
}

std::string ServicePictureUrl(const std::string& servicePath) {
    if (servicePath.empty() || HasControlOrBlank(servicePath)) {
        return {};
    }
    if (servicePath[0] == '/' && !StartsWith(servicePath, "//")) {
        return ServiceRoot() + servicePath;
    }
    // Only an address that libcurl, which fetches it, reads as weburl does:
    // the host seen here is the host reached.
    WebOrigin origin;
    return ParseFetchUrl(servicePath, origin) ? servicePath : std::string();
}

int DownloadServicePicture(const std::string& url, const std::wstring& file, long connectSeconds,
                           long totalSeconds, const std::atomic<bool>* stop) {
    DownloadLimits limits;
    limits.max_bytes = kMaxServicePictureBytes;
    limits.accept = [](const std::string& temporary) {
        return DuiLib::CheckOutsidePicture(temporary) == DuiLib::PictureCheck::kAccepted;
    };
    const std::string path = win::ToSystemPath(file);
    if (stop) {
        return DownloadUrlToFileUnlessStopped(url, path, connectSeconds, totalSeconds, *stop,
                                              limits);
    }
    return DownloadUrlToFile(url, path, connectSeconds, totalSeconds, limits);
}

bool IsShowablePicture(const std::wstring& file) {
    return !file.empty() &&
           DuiLib::CheckOutsidePicture(win::ToSystemPath(file)) == DuiLib::PictureCheck::kAccepted;
}

}  // namespace mirel

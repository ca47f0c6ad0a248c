/*
 * Builds the local zip path and the remote FTP name of an upload, and checks names that come from
 * elsewhere against them. The local path sits under the user data folder and is empty until that
 * folder is known. A remote name is accepted only when its folder passes IsSafeRemoteFolder.
 * HasUploadNames ties a stored path and FTP name back to what these functions would build for the
 * same id.
 */
#include "desk/transfer/upload/upload_names.h"

#include "common/sysutil/app_folders.h"
#include "platform/win/files.h"

namespace {

constexpr size_t kMaxRemoteFolder = 200;

bool IsFolderChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

}  // namespace

std::string UploadTempFolder() {
    const std::wstring data = GetAppDataDir();
    return data.empty() ? std::string() : win::ToSystemPath(data) + "/UploadTemporaryFile";
}

std::string UploadLocalZipPath(int32_t serviceId, bool microCourse) {
    const std::string folder = UploadTempFolder();
    if (folder.empty() || serviceId <= 0) {
        return {};
    }
    return folder + (microCourse ? "/video/" : "/course/") + std::to_string(serviceId) + ".zip";
}

bool IsSafeRemoteFolder(const std::string& folder) {
    if (folder.empty() || folder.size() > kMaxRemoteFolder) {
        return false;
    }
    size_t start = 0;
    // The loop runs once past the last slash, so a leading or trailing "/" gives an empty segment
    // and is refused: "a/b/" fails at its empty third segment, while "a/b" passes as "a" and "b".
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string segment = folder.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (char c : segment) {
            if (!IsFolderChar(c)) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

std::string UploadFtpName(const std::string& folder, int32_t serviceId) {
    if (!IsSafeRemoteFolder(folder) || serviceId <= 0) {
        return {};
    }
    return folder + "/" + std::to_string(serviceId) + ".zip";
}

bool IsUploadFtpName(const std::string& ftpName, const std::string& serviceId) {
    if (!ParseServiceId(serviceId)) {
        return false;
    }
    const std::string tail = "/" + serviceId + ".zip";
    // The name must be strictly longer than the tail, so some folder precedes it: for id "12" the
    // tail is "/12.zip", and "up/12.zip" leaves folder "up".
    if (ftpName.size() <= tail.size() ||
        ftpName.compare(ftpName.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    return IsSafeRemoteFolder(ftpName.substr(0, ftpName.size() - tail.size()));
}

bool HasUploadNames(const std::string& localZipPath, const std::string& ftpName,
                    const std::string& serviceId, bool microCourse) {
    std::optional<int32_t> id = ParseServiceId(serviceId);
    // The path is rebuilt from the parsed id, so a stored path with another folder or kind never
    // matches.
    return id && !localZipPath.empty() && localZipPath == UploadLocalZipPath(*id, microCourse) &&
           IsUploadFtpName(ftpName, serviceId);
}

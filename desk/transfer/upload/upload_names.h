#pragma once

// Where an upload's zip lives and what it is called on the server. Names
// from a page or from the store are checked before they reach a file or the
// FTP server: a name made to leave its folder is refused, never repaired.

#include <string>

#include "desk/transfer/upload/upload_types.h"

// The per-user folder of the temporary zips: "<user data folder>/UploadTemporaryFile";
// empty while the data folder is not known (InitAppDataDir), and so are
// the zip paths.
std::string UploadTempFolder();

// "<UploadTempFolder()>/video/<id>.zip" for a micro-course, ".../course/<id>.zip"
// for courseware: a video and a courseware with the same id never share a zip.
std::string UploadLocalZipPath(int32_t serviceId, bool microCourse);

// A remote folder a page may name: one or more segments of ASCII letters,
// digits, "_", "-" and "." joined by "/", no segment "." or "..", no
// leading "/", at most 200 bytes.
bool IsSafeRemoteFolder(const std::string& folder);

// "<folder>/<id>.zip", or empty when the folder is not safe.
std::string UploadFtpName(const std::string& folder, int32_t serviceId);

// True for "<safe folder>/<id>.zip" with this id (as written, digits only).
bool IsUploadFtpName(const std::string& ftpName, const std::string& serviceId);

// True when the record's or item's zip path is UploadLocalZipPath of its own
// key and its FTP name IsUploadFtpName: what the store must hold.
bool HasUploadNames(const std::string& localZipPath, const std::string& ftpName,
                    const std::string& serviceId, bool microCourse);

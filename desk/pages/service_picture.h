#pragma once

// Pictures that the service names (teacher photos, school pictures, book
// covers, the member's picture) are kept under names the program makes, in
// a folder of their own: a name from the service never becomes a path, so
// "../x" or "Cookies" cannot reach another folder or the browser's stores.

#include <atomic>
#include <cstdint>
#include <string>

namespace mirel {

// The most a picture download may bring: photos and covers are a few
// hundred kilobytes.
inline constexpr std::uint64_t kMaxServicePictureBytes = 4u * 1024u * 1024u;

// The local file of the picture at the service path: the per-user data
// folder's "Mirel/pictures/<kind>/" followed by the SHA-256 of the path in
// hexadecimal and the path's extension when it is 1 to 5 ASCII letters or
// digits (lower-cased). The kind's folder is made when missing. Empty when
// the kind is not a plain name (letters, digits, "_" and "-") or the folder
// cannot be made.
std::wstring ServicePictureFile(const std::wstring& kind, const std::string& servicePath);

// The picture's web address: the service root followed by the path when it
// begins with one "/", or the path itself when it is an http or https
// address that weburl and libcurl read alike (mirel::ParseFetchUrl: the
// scheme in any case; no user part, no backslash before the path).
// Empty for anything else (no picture to fetch), and for a path holding a
// control character or a blank.
std::string ServicePictureUrl(const std::string& servicePath);

// Downloads the picture at `url` into `file`. The file is replaced only by
// a picture the window can show (DuiLib::CheckOutsidePicture: a photo's
// kind, neither side above 4096 pixels) of at most kMaxServicePictureBytes;
// anything else keeps nothing and leaves the old file. 0 on success, else
// the code of DownloadUrlToFile (kDownloadTooLarge, kDownloadRefused, ...).
// `stop`, when given, ends the download early.
int DownloadServicePicture(const std::string& url, const std::wstring& file, long connectSeconds,
                           long totalSeconds, const std::atomic<bool>* stop = nullptr);

// True when the file holds a picture the window can show, by the same
// judge: for a file kept from an earlier download.
bool IsShowablePicture(const std::wstring& file);

}  // namespace mirel

#pragma once

// Writes standard ZIP archives (deflate, level 6) over minizip: the
// CreateZip / ZipAdd / CloseZip calls the upload pipeline packs with.
// Entry names are UTF-8 and marked so (general purpose flag bit 11); files
// of 4 GiB or more get ZIP64 records.
//
// An archive is one ZipWriter; it is closed when it goes, so no path leaves
// an open archive behind. One thread uses a writer at a time.

#include <atomic>
#include <memory>
#include <string>

namespace zip {

enum ZipResult : int {
    kZipOk = 0,
    kZipBadName = 1,            // the entry name is not a plain file name
    kZipSourceUnavailable = 2,  // the local file is missing, unreadable or no file
    kZipWriteFailed = 3,        // the archive could not be written
    kZipCancelled = 4,          // the cancel flag was set while adding
    kZipClosed = 5,             // the archive was already closed
};

// A plain name for an entry: not empty, not "." or "..", at most 255
// bytes, valid UTF-8 without control characters and without any of
// / \ : * ? " < > | (so no folder, drive or absolute prefix).
bool IsSafeZipEntryName(const std::string& name);

class ZipWriter {
public:
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A new archive at path (an existing file is replaced); null when it
    // cannot be created.
    static std::unique_ptr<ZipWriter> Create(const std::string& path);

    // Adds the local file (opened read-only) as the entry `name`. With a
    // cancel flag, checks it between blocks; a cancelled or failed entry
    // leaves the archive unusable (Close then fails).
    ZipResult Add(const std::string& name, const std::string& localPath,
                  const std::atomic<bool>* cancel = nullptr);
    // Writes the central directory and closes the file.
    ZipResult Close();

private:
    explicit ZipWriter(void* handle) : handle_(handle) {}
    ZipResult WriteEntry(int fd, const std::string& name, long long size, long mtime,
                         const std::atomic<bool>* cancel);

    void* handle_;  // minizip's zipFile; null once closed
    bool broken_ = false;
};

// The names the pipeline speaks.
inline std::unique_ptr<ZipWriter> CreateZip(const std::string& path) {
    return ZipWriter::Create(path);
}
inline ZipResult ZipAdd(ZipWriter& zip, const std::string& name, const std::string& localPath,
                        const std::atomic<bool>* cancel = nullptr) {
    return zip.Add(name, localPath, cancel);
}
inline ZipResult CloseZip(std::unique_ptr<ZipWriter> zip) {
    return zip ? zip->Close() : kZipClosed;
}

}  // namespace zip

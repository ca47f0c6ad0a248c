/*
 * Packs local regular files into a deflated ZIP archive through minizip. Create opens the archive
 * handle, and each Add checks the entry name, opens and stats the source, then hands it to
 * WriteEntry, which streams it into a new entry in 1 MiB blocks. Close writes the end of the
 * archive and releases the handle. A failed or cancelled entry sets broken_, and only Close
 * reports it, so callers must check Close as well as each Add. The destructor closes a handle that
 * Close never reached and ignores the result.
 */
#include "platform/zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace zip {

namespace {

constexpr size_t kBlock = 1u << 20;
constexpr size_t kMaxName = 255;
// At or above this size the 32-bit size fields cannot hold the entry, so WriteEntry asks minizip
// for ZIP64 records.
constexpr long long kZip64From = 0xffffffffLL;
constexpr uLong kUtf8Names = 1u << 11;
// Host system 3 (Unix) goes in the upper byte of version-made-by, so readers take external_fa as
// Unix mode bits; WriteEntry ORs in version 20.
constexpr uLong kMadeByUnix = 3u << 8;

// Length of the UTF-8 sequence at s[i], 0 when it is not a valid one.
size_t Utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte decides the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A stray continuation byte, or 0xF8 and up, gives 0. For example, 0xC3 0xA9
    // gives 2.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // 0xC0 and 0xC1 can only start overlong two-byte forms of ASCII, so they are refused, as is a
    // sequence cut off by the end of the string.
    if (length == 0 || i + length > s.size() || (length == 2 && c < 0xC2)) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Closes the descriptor on every return path of Add; a negative value from a failed open is left
// alone.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

zip_fileinfo InfoOf(long mtime) {
    zip_fileinfo info{};
    std::time_t time = static_cast<std::time_t>(mtime);
    std::tm local{};
    localtime_r(&time, &local);
    // The ZIP date starts in 1980.
    if (local.tm_year < 80) {
        local = std::tm{};
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // The upper 16 bits carry a Unix mode, and every entry is marked as a regular file with mode
    // 0644, whatever the source's own permissions are.
    info.external_fa = static_cast<uLong>(S_IFREG | 0644) << 16;
    return info;
}

}  // namespace

bool IsSafeZipEntryName(const std::string& name) {
    if (name.empty() || name.size() > kMaxName || name == "." || name == "..") {
        return false;
    }
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The control-byte test comes first, so a NUL byte never reaches strchr, which would match
        // the terminator of its set. Bytes of 0x80 and up pass on to the UTF-8 check.
        if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c)) {
            return false;
        }
        const size_t length = Utf8Length(name, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::unique_ptr<ZipWriter> ZipWriter::Create(const std::string& path) {
    zipFile handle = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!handle) {
        return nullptr;
    }
    return std::unique_ptr<ZipWriter>(new ZipWriter(handle));
}

ZipWriter::~ZipWriter() {
    if (handle_) {
        zipClose(static_cast<zipFile>(handle_), nullptr);
    }
}

ZipResult ZipWriter::Add(const std::string& name, const std::string& localPath,
                         const std::atomic<bool>* cancel) {
    if (!handle_) {
        return kZipClosed;
    }
    if (!IsSafeZipEntryName(name)) {
        return kZipBadName;
    }
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG test below then
    // refuses it.
    Fd fd(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return kZipSourceUnavailable;
    }
    // A regular file reads the same without O_NONBLOCK; clear it anyway.
    ::fcntl(fd.get(), F_SETFL, 0);
    ZipResult result = WriteEntry(fd.get(), name, st.st_size, st.st_mtime, cancel);
    if (result != kZipOk) {
        // Part of the entry may already be in the archive, so the writer stays marked for Close to
        // report.
        broken_ = true;
    }
    return result;
}

ZipResult ZipWriter::WriteEntry(int fd, const std::string& name, long long size, long mtime,
                                const std::atomic<bool>* cancel) {
    zipFile handle = static_cast<zipFile>(handle_);
    const zip_fileinfo info = InfoOf(mtime);
    if (zipOpenNewFileInZip4_64(handle, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, kMadeByUnix | 20, kUtf8Names,
                                size >= kZip64From ? 1 : 0) != ZIP_OK) {
        return kZipWriteFailed;
    }
    std::vector<char> block(kBlock);
    ZipResult result = kZipOk;
    for (;;) {
        if (cancel && *cancel) {
            result = kZipCancelled;
            break;
        }
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0) {
            result = kZipSourceUnavailable;
            break;
        }
        if (n == 0) {
            break;
        }
        if (zipWriteInFileInZip(handle, block.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            result = kZipWriteFailed;
            break;
        }
    }
    // The entry is closed on every path. A failed close only replaces kZipOk, so the first error
    // is the one returned.
    if (zipCloseFileInZip(handle) != ZIP_OK && result == kZipOk) {
        result = kZipWriteFailed;
    }
    return result;
}

ZipResult ZipWriter::Close() {
    if (!handle_) {
        return kZipClosed;
    }
    const int closed = zipClose(static_cast<zipFile>(handle_), nullptr);
    // Cleared whatever zipClose returned, so a second Close returns kZipClosed and the destructor
    // does not close again.
    handle_ = nullptr;
    return closed == ZIP_OK && !broken_ ? kZipOk : kZipWriteFailed;
}

}  // namespace zip

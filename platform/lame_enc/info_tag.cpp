// The Info header: libmp3lame leaves an empty frame at the start of the
// stream and gives its final content once the stream is flushed; it goes over
// that frame in the finished file.

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/lame_enc/stream_table.h"
#include "platform/win/unique_fd.h"

namespace lame_enc {

namespace {

constexpr size_t kId3HeaderSize = 10;

bool ReadAt(int fd, std::uint8_t* bytes, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, bytes + done, size - done, offset + done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool WriteAt(int fd, const std::uint8_t* bytes, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(fd, bytes + done, size - done, offset + done);
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Where the first MPEG frame starts: after an ID3v2 tag when there is one.
off_t FirstFrameOffset(int fd) {
    std::uint8_t header[kId3HeaderSize];
    if (!ReadAt(fd, header, sizeof(header), 0)) {
        return -1;
    }
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') {
        return 0;
    }
    off_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[i] & 0x80) {
            return -1;  // not a synchsafe size: no tag we understand
        }
        size = (size << 7) | header[i];
    }
    const bool footer = (header[5] & 0x10) != 0;
    return static_cast<off_t>(kId3HeaderSize) + size + (footer ? kId3HeaderSize : 0);
}

bool IsFrameHeader(const std::uint8_t* bytes) {
    return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

}  // namespace

BE_ERR WriteInfoTag(Stream& stream, const char* path) {
    if (!path) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (!stream.wants_info_tag || !stream.flushed) {
        return BE_ERR_INVALID_HANDLE;  // no tag to write, or not yet final
    }
    std::vector<std::uint8_t> frame(4096);
    const size_t size = lame_get_lametag_frame(stream.lame.get(), frame.data(), frame.size());
    if (size == 0 || size > frame.size()) {
        return BE_ERR_FILE;
    }
    win::UniqueFd file(open(path, O_RDWR | O_CLOEXEC));
    if (!file) {
        return BE_ERR_FILE;
    }
    const off_t offset = FirstFrameOffset(file.get());
    std::vector<std::uint8_t> old(size);
    // Only a file that starts with a frame of the tag's size gets it: any
    // other file is left as it is.
    if (offset < 0 || !ReadAt(file.get(), old.data(), size, offset) || !IsFrameHeader(old.data()) ||
        old[0] != frame[0] || old[1] != frame[1] || old[2] != frame[2]) {
        return BE_ERR_FILE;
    }
    if (!WriteAt(file.get(), frame.data(), size, offset)) {
        return BE_ERR_FILE;
    }
    return BE_ERR_SUCCESSFUL;
}

}  // namespace lame_enc

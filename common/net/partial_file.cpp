/*
 * Implements PartialFile. The constructor creates a uniquely named temporary file beside the
 * destination, using O_EXCL so an existing name is never reused. Write appends to it through stdio
 * and counts the bytes. Finish flushes the file, fsyncs it when durable, and closes it. Commit
 * renames the file over the destination. Every failure path, and the destructor, ends in Discard,
 * which closes the stream and unlinks the temporary file while keeping errno.
 */
#include "common/net/partial_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace mirel {

namespace {

// A random part makes each name its own without state shared between
// writers; O_EXCL refuses the rare name that is taken and the next try
// draws again.
std::string RandomPart() {
    // Two 32-bit draws give 16 hex digits, and text holds them plus the terminating NUL.
    std::random_device source;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(source()),
                  static_cast<unsigned>(source()));
    return text;
}

}  // namespace

PartialFile::PartialFile(std::string destination, bool durable)
    : destination_(std::move(destination)), durable_(durable) {
    // An empty path or one ending in '/' names no file to replace, so file_ stays null and
    // IsOpen's caller reads EISDIR.
    if (destination_.empty() || destination_.back() == '/') {
        errno = EISDIR;
        return;
    }
    // Only EEXIST leads to another of the eight tries. If all eight collide, the object stays
    // closed with errno EEXIST.
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        std::string name = destination_ + ".part-" + std::to_string(getpid()) + "-" + RandomPart();
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return;
        }
        file_ = fdopen(fd, "wb");
        if (!file_) {
            // close and unlink may overwrite errno, so the fdopen error is saved for the caller.
            int error = errno;
            close(fd);
            unlink(name.c_str());
            errno = error;
            return;
        }
        // temporary_ is set only once the stream exists, so Discard unlinks only a file this
        // object created.
        temporary_ = std::move(name);
    }
}

PartialFile::~PartialFile() {
    Discard();
}

bool PartialFile::Write(const void* data, size_t size) {
    if (!file_ || std::fwrite(data, 1, size, file_) != size) {
        return false;
    }
    written_ += size;
    return true;
}

bool PartialFile::Finish() {
    if (!file_) {
        return false;
    }
    // fflush runs first so stdio's buffer reaches the descriptor before fsync pushes it to disk.
    bool ok = std::fflush(file_) == 0 && (!durable_ || fsync(fileno(file_)) == 0);
    // fclose runs even after a failed flush, and its result joins ok.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        Discard();
    }
    return ok;
}

bool PartialFile::Commit() {
    if (file_ && !Finish()) {
        return false;
    }
    // temporary_ is empty when the constructor failed or an earlier Finish discarded the file.
    if (temporary_.empty() || std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        Discard();
        return false;
    }
    // Clearing the name keeps the destructor from unlinking whatever now bears it.
    temporary_.clear();
    return true;
}

void PartialFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        int error = errno;
        unlink(temporary_.c_str());
        errno = error;
        temporary_.clear();
    }
}

}  // namespace mirel

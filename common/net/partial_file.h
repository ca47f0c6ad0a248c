#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace mirel {

// A file written under a temporary name beside its destination and moved
// over the destination only by Commit, so readers see the old file or the
// whole new one, never a half-written one. Without Commit the temporary file
// is removed.
class PartialFile {
public:
    // `durable`: the bytes reach the disk before the rename, so that a
    // power cut leaves the old file or the whole new one. A copy that is
    // fetched again anyway (at every start) need not wait for the disk.
    explicit PartialFile(std::string destination, bool durable = true);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // False when the temporary file could not be created (errno tells why).
    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const void* data, size_t size);
    std::uint64_t Written() const { return written_; }

    // Flushes and closes the temporary file, which stays under its own name
    // (TemporaryPath) to be looked at; false on any error.
    bool Finish();
    const std::string& TemporaryPath() const { return temporary_; }

    // Finishes (when not yet done) and renames over the destination; false
    // on any error.
    bool Commit();

private:
    void Discard();

    std::string destination_;
    std::string temporary_;
    FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
    bool durable_ = true;
};

}  // namespace mirel

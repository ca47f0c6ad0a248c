#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The run's view of the file system. Paths here are file-system paths
// (UTF-8), already converted from the caller's GBK text.
class grbFile {
public:
    virtual ~grbFile() = default;

    // Bytes in a regular file; 0 when the path does not exist or is a folder.
    int64_t GetFileSize(const std::string& path) const;
    // True when path exists and is not a folder.
    bool ExistsAsFile(const std::string& path) const;
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opens the temporary file for writing at any position: "r+b" when it exists
// as a file, else "w+b". The stream is unbuffered: each write reaches the file.
FilePtr OpenTemporaryFile(const std::string& path);
// Flushes and closes; false when a write could not be completed.
bool CloseFile(FilePtr& file);
// Gives the temporary file its final name, never replacing a file that
// already has that name.
bool MoveToFinalName(const std::string& temporary_path, const std::string& final_path);

#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/types.h>

// The run's view of the file system. Paths here are file-system paths
// (UTF-8), already converted from the caller's GBK text.
class grbFile {
public:
    virtual ~grbFile() = default;

    // Bytes in a regular file; 0 when the path does not exist or names
    // anything else (a folder, a link, a pipe).
    int64_t GetFileSize(const std::string& path) const;
    // True when something other than a folder has the name, a link too
    // (whatever it points to).
    bool ExistsAsFile(const std::string& path) const;
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The file a run made itself (OpenTemporaryFile found none at the name).
struct CreatedFile {
    bool created = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens the temporary file for writing at any position, creating it when
// it is missing (*created then says which file it made); *size gets the
// bytes it holds. Only a regular file of the user's own is opened: a link in
// its place is not followed (the bytes would land in whatever it points to,
// and the final name would become the link), and a pipe or device is
// refused without waiting. The stream is unbuffered: each write reaches the
// file.
FilePtr OpenTemporaryFile(const std::string& path, int64_t* size, CreatedFile* created);
// A run that made the temporary file and ends before writing to it removes
// it again, so the folder is as the run found it: the file at the name now
// goes only while it is that very file and still empty. A run stopped while
// it set up may otherwise make the file again after its caller removed it.
void RemoveCreatedFile(const std::string& path, const CreatedFile& created);
// Flushes and closes; false when a write could not be completed.
bool CloseFile(FilePtr& file);
// Gives the temporary file its final name, never replacing a file that
// already has that name.
bool MoveToFinalName(const std::string& temporary_path, const std::string& final_path);

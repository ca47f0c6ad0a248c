#include "platform/win/profile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/win/files.h"
#include "platform/win/ini_document.h"
#include "platform/win/unique_fd.h"

namespace win {

namespace {

std::wstring TrimTrailingBlanks(const wchar_t* text) {
    std::wstring value = text ? text : L"";
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t')) {
        value.pop_back();
    }
    return value;
}

std::optional<ini::Document> LoadDocument(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        return std::nullopt;
    }
    return ini::Document::Parse(bytes);
}

std::optional<std::wstring> ReadValue(const wchar_t* section, const wchar_t* key,
                                      const std::wstring& path) {
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    std::optional<ini::Document> document = LoadDocument(path);
    if (!document) {
        return std::nullopt;
    }
    std::optional<std::wstring> value = document->Get(section, key);
    SetLastError(value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return value;
}

// An exclusive lock on the folder of a profile file, held while the file is
// read, changed and replaced. The file itself cannot carry the lock: it is
// replaced by a new file on every write.
class FolderLock {
public:
    explicit FolderLock(const std::wstring& file) {
        std::string path = ToSystemPath(file);
        std::string::size_type slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        if (folder.empty()) {
            folder = "/";
        }
        fd_.reset(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd_) {
            error_ =
                errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
            return;
        }
        while (flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = ErrorFromErrno(errno);
                fd_.reset();
                return;
            }
        }
    }
    // Closing the descriptor releases the lock.

    // ERROR_SUCCESS when the lock is held.
    DWORD error() const { return error_; }

private:
    UniqueFd fd_;
    DWORD error_ = ERROR_SUCCESS;
};

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

// Reads the file under its folder's lock, lets `change` edit it and replaces
// it in one step when something changed and the result fits in maxBytes.
template <typename Change>
bool ChangeProfile(const std::wstring& path, std::uint64_t maxBytes, Change change) {
    FolderLock lock(path);
    if (lock.error() != ERROR_SUCCESS) {
        return Fail(lock.error());
    }
    std::string bytes;
    if (!ReadWholeFile(path, &bytes, maxBytes) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        // An unreadable file is left alone rather than replaced.
        return false;
    }
    ini::Document document = ini::Document::Parse(bytes);
    if (!document.IsCertain()) {
        // Writing back what was read as a guess could turn it into text the
        // user never wrote.
        return Fail(ERROR_INVALID_DATA);
    }
    if (!change(document)) {
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    const std::string written = document.Serialize();
    if (written.size() > maxBytes) {
        // A file past the bound it is read with would read as nothing at all
        // from then on: the change is refused and the file keeps what it had.
        return Fail(ERROR_FILE_TOO_LARGE);
    }
    if (!WriteFileAtomic(path, written)) {
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace

std::wstring GetPrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                                     const std::wstring& path) {
    std::optional<std::wstring> value = ReadValue(section, key, path);
    return value ? *value : TrimTrailingBlanks(def);
}

int GetPrivateProfileInt(const wchar_t* section, const wchar_t* key, int def,
                         const std::wstring& path) {
    std::optional<std::wstring> value = ReadValue(section, key, path);
    return value ? ProfileIntFromText(*value) : def;
}

int ProfileIntFromText(std::wstring_view value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) {
        negative = value[i] == L'-';
        ++i;
    }
    long long number = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
        number = number * 10 + (value[i] - L'0');
        if (number > static_cast<long long>(INT_MAX) + 1) {
            number = static_cast<long long>(INT_MAX) + 1;
        }
    }
    number = negative ? -number : number;
    if (number > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(number);
}

bool WritePrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                               const std::wstring& path, std::uint64_t maxBytes) {
    if (!section) {
        // Windows' "flush the cache" call: nothing is cached here.
        return key || value ? Fail(ERROR_INVALID_PARAMETER) : true;
    }
    if (!ini::IsWritableSection(section) || (key && !ini::IsWritableKey(key)) ||
        (key && value && !ini::IsWritableValue(value))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return ChangeProfile(path, maxBytes, [&](ini::Document& document) {
        if (!key) {
            return document.DeleteSection(section);
        }
        if (!value) {
            return document.DeleteKey(section, key);
        }
        return document.Set(section, key, value);
    });
}

bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries, const std::wstring& path,
                                std::uint64_t maxBytes) {
    for (const ProfileEntry& entry : entries) {
        if (!ini::IsWritableSection(entry.section) || !ini::IsWritableKey(entry.key) ||
            !ini::IsWritableValue(entry.value)) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
    }
    return ChangeProfile(path, maxBytes, [&](ini::Document& document) {
        bool changed = false;
        for (const ProfileEntry& entry : entries) {
            changed = document.Set(entry.section, entry.key, entry.value) || changed;
        }
        return changed;
    });
}

std::vector<std::wstring> GetPrivateProfileSectionNames(const std::wstring& path) {
    std::optional<ini::Document> document = LoadDocument(path);
    return document ? document->SectionNames() : std::vector<std::wstring>{};
}

std::vector<std::wstring> GetPrivateProfileKeyNames(const wchar_t* section,
                                                    const std::wstring& path) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    std::optional<ini::Document> document = LoadDocument(path);
    return document ? document->KeyNames(section) : std::vector<std::wstring>{};
}

}  // namespace win

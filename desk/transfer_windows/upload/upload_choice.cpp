/*
 * Checks the files a teacher picks for an upload and keeps what was chosen. CheckChosenFile tests
 * the extension, then an exercise's duplicate path, then whether the file opens as a regular file,
 * then the kind's size limit, and RefusalText turns the verdict into its prompt. UploadChoice
 * holds one video, exercises under increasing int keys, and one courseware file. VideoFiles and
 * CoursewareFiles turn that state into local-path-to-zip-name maps for a submission, and the Clear
 * methods reset it afterwards.
 */
#include "desk/transfer_windows/upload/upload_choice.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/win/unique_fd.h"
#include "platform/zip/zip_writer.h"

namespace {

// Each literal spells out its last "\0", and the array's own terminator adds one more, so the
// filter list ends in the double NUL the dialog expects.
constexpr wchar_t kVideoFilter[] = L"视频文件(.flv)\0*.flv;\0";
constexpr wchar_t kDocumentFilter[] =
    L"文件格式(txt;pdf;doc;docx;ppt;pptx;xlsx;xls)\0"
    L"*.txt;*.pdf;*.doc;*.docx;*.ppt;*.pptx;*.xlsx;*.xls\0";

// Extensions are stored lower case without the dot, matching what HasAcceptedType compares;
// exercises and courseware both use the document list.
const char* const kVideoTypes[] = {"flv"};
const char* const kDocumentTypes[] = {"txt", "pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx"};

constexpr size_t kLongestName = 200;

std::string Lower(std::string text) {
    // Each char goes through unsigned char, because passing a negative char (any UTF-8 byte above
    // 0x7F) to std::tolower is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// For example, "/a/B.PDF" gives ".PDF", then "pdf", which is accepted for document kinds;
// "/a/notes" has no extension and is refused; "/a/x." gives "." and an empty type, which is in
// neither list.
bool HasAcceptedType(UploadFileKind kind, const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (extension.empty()) {
        return false;
    }
    const std::string type = Lower(extension.substr(1));
    if (kind == UploadFileKind::kVideo) {
        return std::find(std::begin(kVideoTypes), std::end(kVideoTypes), type) !=
               std::end(kVideoTypes);
    }
    return std::find(std::begin(kDocumentTypes), std::end(kDocumentTypes), type) !=
           std::end(kDocumentTypes);
}

// Compares exact path strings, so two different spellings of one file are not caught as a
// duplicate.
bool IsChosenExercise(const std::map<int, ChosenUploadFile>& exercises, const std::string& path) {
    return std::any_of(exercises.begin(), exercises.end(),
                       [&](const auto& entry) { return entry.second.path == path; });
}

// Whether the file opens for reading and is a regular file (kAccepted, its
// size in `size`), or why not. Opening read-only never creates nor changes
// it.
ChosenFileCheck ReadableFileSize(const std::string& path, int64_t* size) {
    // O_NONBLOCK keeps the open of a FIFO or device from blocking, and S_ISREG refuses such files
    // below; UniqueFd closes the descriptor on every return.
    win::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        // errno is read straight after the failed open, before any other call can change it.
        return errno == ENOENT || errno == ENOTDIR ? ChosenFileCheck::kMissing
                                                   : ChosenFileCheck::kUnreadable;
    }
    struct stat info;
    // fstat on the open descriptor checks the file that was actually opened, not the path a second
    // time.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return ChosenFileCheck::kUnreadable;
    }
    *size = static_cast<int64_t>(info.st_size);
    return ChosenFileCheck::kAccepted;
}

}  // namespace

const wchar_t* DialogTitleOf(UploadFileKind kind) {
    return kind == UploadFileKind::kVideo ? L"选择微课文件" : L"选择文件";
}

const wchar_t* DialogFilterOf(UploadFileKind kind) {
    return kind == UploadFileKind::kVideo ? kVideoFilter : kDocumentFilter;
}

ChosenFileCheck CheckChosenFile(UploadFileKind kind, const std::string& path,
                                const std::map<int, ChosenUploadFile>& exercises) {
    // The cheap checks come first, so wrong types and duplicates are refused without touching the
    // disk.
    if (!HasAcceptedType(kind, path)) {
        return ChosenFileCheck::kWrongType;
    }
    if (kind == UploadFileKind::kExercise && IsChosenExercise(exercises, path)) {
        return ChosenFileCheck::kDuplicate;
    }
    int64_t size = 0;
    if (const ChosenFileCheck readable = ReadableFileSize(path, &size);
        readable != ChosenFileCheck::kAccepted) {
        return readable;
    }
    const int64_t limit = kind == UploadFileKind::kVideo ? kVideoSizeLimit : kDocumentSizeLimit;
    // A size equal to the limit is still accepted; every kind except video uses the document
    // limit.
    return size > limit ? ChosenFileCheck::kTooLarge : ChosenFileCheck::kAccepted;
}

const wchar_t* RefusalText(UploadFileKind kind, ChosenFileCheck check) {
    // The switch lists every enumerator and has no default; kAccepted falls through to the null
    // return.
    switch (check) {
        case ChosenFileCheck::kWrongType:
            return L"你所选择的文件格式不符合要求，请重新选择！";
        case ChosenFileCheck::kDuplicate:
            return L"该文件已被添加,不能重复添加！";
        case ChosenFileCheck::kMissing:
            return L"所选文件不存在，可能已被删除或移动，请重新选择！";
        case ChosenFileCheck::kUnreadable:
            return L"所选文件无法读取，请确认它是可以打开的文件之后重新添加！";
        case ChosenFileCheck::kTooLarge:
            return kind == UploadFileKind::kVideo ? L"你上传的文件过大,目前仅支持1024M的视频！"
                                                  : L"你上传的文件过大,目前仅支持200M的文件！";
        case ChosenFileCheck::kAccepted:
            break;
    }
    return nullptr;
}

std::string FileNameOf(const std::string& path) {
    // Only "/" separates folders, so a path written with backslashes comes back whole.
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    // The dot is looked for in the file name only, so "/a.b/c" gives "" while ".bashrc" gives
    // ".bashrc".
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsPlainUploadName(const std::string& name) {
    // A zip entry's rules, and nothing that hides the file or looks like a
    // way up once a suffix is cut off.
    return zip::IsSafeZipEntryName(name) && name.size() <= kLongestName && name.front() != '.' &&
           name.front() != ' ' && name.find("..") == std::string::npos;
}

void UploadChoice::SetVideo(const std::string& path, const std::string& zip_name) {
    video_ = {path, zip_name};
}

int UploadChoice::AddExercise(const std::string& path, const std::string& zip_name) {
    // Keys are handed out post-incremented: 3, 4, 5… A removed exercise's key is not handed out
    // again until ClearVideo resets the counter.
    const int key = next_exercise_key_++;
    exercises_[key] = {path, zip_name};
    return key;
}

void UploadChoice::RemoveExercise(int key) {
    exercises_.erase(key);
}

void UploadChoice::SetCourseware(const std::string& path, const std::string& zip_name) {
    courseware_ = {path, zip_name};
}

std::map<std::string, std::string> UploadChoice::VideoFiles() const {
    std::map<std::string, std::string> files;
    // The video counts only when both its path and its zip name are set; an exercise that shares
    // its path cannot replace its entry, because emplace keeps the first key.
    if (!video_.path.empty() && !video_.zipName.empty()) {
        files.emplace(video_.path, video_.zipName);
    }
    for (const auto& entry : exercises_) {
        files.emplace(entry.second.path, entry.second.zipName);
    }
    return files;
}

std::map<std::string, std::string> UploadChoice::CoursewareFiles() const {
    std::map<std::string, std::string> files;
    if (!courseware_.path.empty() && !courseware_.zipName.empty()) {
        files.emplace(courseware_.path, courseware_.zipName);
    }
    return files;
}

void UploadChoice::ClearVideo() {
    video_ = {};
    exercises_.clear();
    // Back to the same first key as the member's initialiser, so the next micro-course numbers its
    // exercises from 3 again.
    next_exercise_key_ = 3;
}

void UploadChoice::ClearCourseware() {
    courseware_ = {};
}

#pragma once

// What a teacher chooses on the tutoring section's pages before a
// submission: a micro-course (one video and its exercise documents) or one
// courseware document. The checks a chosen file must pass, and the choice
// kept between the page's messages. Paths and names are UTF-8.

#include <cstdint>
#include <map>
#include <string>

// The three choices a page asks for.
enum class UploadFileKind { kVideo, kExercise, kCourseware };

// The verdict on a chosen file; the checks run in this order.
enum class ChosenFileCheck {
    kAccepted,
    kWrongType,   // not one of the kind's extensions (compared without case)
    kDuplicate,   // an exercise already chosen with this path
    kMissing,     // nothing at the path (or a folder on its way is missing)
    kUnreadable,  // cannot be opened for reading, or no regular file
    kTooLarge,    // above the kind's size limit
};

inline constexpr int64_t kVideoSizeLimit = 1073741824;    // 1 GiB
inline constexpr int64_t kDocumentSizeLimit = 209715200;  // 200 MiB

// Documents go into the zip under the page's name, their extension and this
// suffix; the video keeps its extension.
inline constexpr char kDocumentSuffix[] = ".osl";

struct ChosenUploadFile {
    std::string path;     // the local file
    std::string zipName;  // its name inside the zip (suffix included)
};

// The open dialog of a kind: its title and its filter (pairs of texts, each
// ending in a NUL, the list in one more).
const wchar_t* DialogTitleOf(UploadFileKind kind);
const wchar_t* DialogFilterOf(UploadFileKind kind);

ChosenFileCheck CheckChosenFile(UploadFileKind kind, const std::string& path,
                                const std::map<int, ChosenUploadFile>& exercises);
// The prompt that tells why a file was refused (null for kAccepted).
const wchar_t* RefusalText(UploadFileKind kind, ChosenFileCheck check);

// The file name's extension from its last "." with the dot ("" without).
std::string ExtensionOf(const std::string& path);
// The text after the path's last "/".
std::string FileNameOf(const std::string& path);

// A name a page gives a chosen file: what the file is called inside the zip
// and on the service. Refused: empty, longer than 200 bytes, not UTF-8,
// control characters, "/", "\", ":", "*", "?", "\"", "<", ">", "|", a ".."
// or a leading "." or blank.
bool IsPlainUploadName(const std::string& name);

// The choice, kept between the page's messages for the whole run.
class UploadChoice {
public:
    void SetVideo(const std::string& path, const std::string& zip_name);
    // Adds an exercise under a key of its own (3 upwards; a key is never
    // given twice while the micro-course is being chosen): the key.
    int AddExercise(const std::string& path, const std::string& zip_name);
    void RemoveExercise(int key);
    void SetCourseware(const std::string& path, const std::string& zip_name);

    // The micro-course's files, local path to zip name (the first name of a
    // path stays), for a submission.
    std::map<std::string, std::string> VideoFiles() const;
    std::map<std::string, std::string> CoursewareFiles() const;
    // A submission or the cancel ends the micro-course's choice; the
    // courseware's ends with its submission.
    void ClearVideo();
    void ClearCourseware();

    const std::map<int, ChosenUploadFile>& Exercises() const { return exercises_; }
    const ChosenUploadFile& Video() const { return video_; }
    const ChosenUploadFile& Courseware() const { return courseware_; }

private:
    ChosenUploadFile video_;
    std::map<int, ChosenUploadFile> exercises_;
    int next_exercise_key_ = 3;
    ChosenUploadFile courseware_;
};

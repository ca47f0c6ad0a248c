// The checks of a chosen file and the kept choice: real files of the sizes
// at the limits (sparse, so 3 GiB costs nothing), a folder and a pipe that
// carry a document's name, and page names made to leave the zip.
#include "desk/transfer_windows/upload/upload_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;

// Each test gets its own home. resize_file lengthens an empty file without writing any bytes, so
// even the largest size here is quick to make.
class ChosenFile : public ::testing::Test {
protected:
    // A file of `size` bytes under the name.
    std::string Make(const std::string& name, int64_t size) {
        const std::string path = home_.Root() + "/" + name;
        // Parent folders are made so that names with a folder part, such as dotted.dir/plain, can
        // be created.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        mirel::test::WriteFile(path, "");
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
        return path;
    }
    mirel::test::TestHome home_;
};

// Each case isolates one rule. A folder or pipe whose name has an accepted extension passes the
// type check and fails only as unreadable. A size exactly at a limit passes, and one byte over is
// refused.
TEST_F(ChosenFile, TypeSizeAndAvailabilityDecideInThatOrder) {
    using K = UploadFileKind;
    using C = ChosenFileCheck;
    const std::string folder = home_.Root() + "/目录.pdf";
    std::filesystem::create_directories(folder);
    const std::string pipe = home_.Root() + "/pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        K kind;
        std::string path;
        C expected;
    } cases[] = {
        {K::kVideo, Make("课.flv", 10), C::kAccepted},
        // Extensions are told without regard to case.
        {K::kVideo, Make("upper.FLV", 10), C::kAccepted},
        {K::kExercise, Make("Plan.DocX", 10), C::kAccepted},
        {K::kVideo, Make("noextension", 10), C::kWrongType},
        {K::kVideo, Make("a.flv.mp4", 10), C::kWrongType},
        {K::kCourseware, Make("dotted.dir/plain", 10), C::kWrongType},
        {K::kExercise, Make("limit.pdf", kDocumentSizeLimit), C::kAccepted},
        {K::kCourseware, Make("over.ppt", kDocumentSizeLimit + 1), C::kTooLarge},
        {K::kVideo, Make("limit.flv", kVideoSizeLimit), C::kAccepted},
        {K::kVideo, Make("huge.flv", 3 * kVideoSizeLimit), C::kTooLarge},
        {K::kExercise, folder, C::kUnreadable},
        {K::kExercise, pipe, C::kUnreadable},
        {K::kCourseware, home_.Root() + "/missing.xls", C::kMissing},
        {K::kCourseware, home_.Root() + "/missing/inside.xls", C::kMissing},
        {K::kCourseware, Make("plain.txt", 1) + "/inside.xls", C::kMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The already-chosen list is empty, so kDuplicate cannot come up in these cases.
        EXPECT_EQ(CheckChosenFile(c.kind, c.path, {}), c.expected);
    }
    // The test opens for reading only: nothing is made or changed.
    EXPECT_FALSE(PathExists(home_.Root() + "/missing.xls"));
}

TEST_F(ChosenFile, ARefusedFileIsToldWhy) {
    using K = UploadFileKind;
    using C = ChosenFileCheck;
    // Each refusal has a fixed text, and the too-large text differs between video and documents.
    // An accepted file gets a null pointer, not an empty string.
    EXPECT_STREQ(RefusalText(K::kVideo, C::kWrongType),
                 L"你所选择的文件格式不符合要求，请重新选择！");
    EXPECT_STREQ(RefusalText(K::kExercise, C::kDuplicate), L"该文件已被添加,不能重复添加！");
    EXPECT_STREQ(RefusalText(K::kCourseware, C::kMissing),
                 L"所选文件不存在，可能已被删除或移动，请重新选择！");
    EXPECT_STREQ(RefusalText(K::kExercise, C::kUnreadable),
                 L"所选文件无法读取，请确认它是可以打开的文件之后重新添加！");
    EXPECT_STREQ(RefusalText(K::kVideo, C::kTooLarge), L"你上传的文件过大,目前仅支持1024M的视频！");
    EXPECT_STREQ(RefusalText(K::kExercise, C::kTooLarge),
                 L"你上传的文件过大,目前仅支持200M的文件！");
    EXPECT_EQ(RefusalText(K::kExercise, C::kAccepted), nullptr);
}

// The same exercises list is passed for both checks, yet only the exercise kind reports the
// duplicate.
TEST_F(ChosenFile, OnlyAnExerciseIsRefusedAsChosenTwice) {
    const std::string path = Make("a.docx", 10);
    UploadChoice choice;
    choice.AddExercise(path, "第一题.docx.osl");
    EXPECT_EQ(CheckChosenFile(UploadFileKind::kExercise, path, choice.Exercises()),
              ChosenFileCheck::kDuplicate);
    EXPECT_EQ(CheckChosenFile(UploadFileKind::kCourseware, path, choice.Exercises()),
              ChosenFileCheck::kAccepted);
    // Setting the courseware twice for one path keeps a single entry with the last name.
    choice.SetCourseware(path, "一.docx.osl");
    choice.SetCourseware(path, "二.docx.osl");
    EXPECT_EQ(choice.CoursewareFiles(),
              (std::map<std::string, std::string>{{path, "二.docx.osl"}}));
}

TEST(UploadChoice, ExerciseKeysAreNeverGivenTwiceSoNoChosenFileIsLost) {
    UploadChoice choice;
    // Keys start at 3 and grow by one with each addition.
    EXPECT_EQ(choice.AddExercise("/a.pdf", "a.pdf.osl"), 3);
    EXPECT_EQ(choice.AddExercise("/b.pdf", "b.pdf.osl"), 4);
    EXPECT_EQ(choice.AddExercise("/c.pdf", "c.pdf.osl"), 5);
    // Removing key 3 does not free it for reuse, and removing the unknown key 99 changes nothing.
    choice.RemoveExercise(3);
    choice.RemoveExercise(99);
    EXPECT_EQ(choice.AddExercise("/d.pdf", "d.pdf.osl"), 6);
    choice.SetVideo("/v.flv", "课.flv");
    // VideoFiles merges the video with the exercises still chosen: /a.pdf is gone because key 3
    // was removed.
    EXPECT_EQ(choice.VideoFiles(), (std::map<std::string, std::string>{{"/v.flv", "课.flv"},
                                                                       {"/b.pdf", "b.pdf.osl"},
                                                                       {"/c.pdf", "c.pdf.osl"},
                                                                       {"/d.pdf", "d.pdf.osl"}}));
    // A cancel ends the micro-course's choice; the keys start again.
    choice.ClearVideo();
    EXPECT_TRUE(choice.VideoFiles().empty());
    // After ClearVideo the keys start again at 3.
    EXPECT_EQ(choice.AddExercise("/e.pdf", "e.pdf.osl"), 3);
}

TEST(UploadChoice, APageNameMadeToLeaveTheZipIsRefused) {
    // Non-ASCII text, inner spaces, a single inner dot, parentheses, hyphens and underscores are
    // all accepted.
    for (const char* name : {"第一课", "Lesson 1", "a.b", "微课(上)-1_x"}) {
        EXPECT_TRUE(IsPlainUploadName(name)) << name;
    }
    // The refused names cover empty and dot-dot names, path separators, a drive colon, a leading
    // dot or space, doubled dots, a tab, pipe and star characters, a name of 201 characters and
    // raw bytes.
    const std::string refused[] = {"",
                                   "..",
                                   "../x",
                                   "a/b",
                                   "a\\b",
                                   "C:x",
                                   ".hidden",
                                   " lead",
                                   "a..b",
                                   "a\tb",
                                   "a|b",
                                   "a*",
                                   std::string(201, 'a'),
                                   std::string("\xff\xfe"),
                                   std::string("a\0b", 3)};
    for (const std::string& name : refused) {
        EXPECT_FALSE(IsPlainUploadName(name)) << name;
    }
}

}  // namespace

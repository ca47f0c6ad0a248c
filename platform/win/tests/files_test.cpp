/*
 * Exercises the Windows-style file and folder calls over the POSIX file system, checking both
 * their effects on disk and the Windows error codes they leave in GetLastError. Paths are built as
 * system bytes under a fresh TestHome and turned into the wide form the calls take. The cases
 * cover creating and removing folders, attributes, zeros inside paths, moving, copying, reading
 * with limits and link rules, atomic replacement, owner-only permissions, removal of stale
 * temporary files, the XDG and temp folders, errno mapping and the module path.
 */
#include "platform/win/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/win/codepage.h"
#include "platform/win/folders.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

// Turns a test's system-byte path into the wide path the calls under test take.
std::wstring W(const std::string& path) {
    return win::FromSystemPath(path);
}

// Counts only the top level of the folder; the tests compare it against a known number to catch
// temporary files left behind.
std::size_t EntryCount(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

// Each test gets its own home. root_ is declared after home_, so home_ is already built when root_
// reads its root.
class Files : public ::testing::Test {
protected:
    TestHome home_;
    std::string root_ = home_.Root();
};

TEST_F(Files, FolderOperationsReportWindowsCodes) {
    // One 300-character name exceeds the limit for a single name; the path is built of
    // 200-character parts until it reaches 5000 characters, so it exceeds the whole-path limit
    // while each part would fit.
    const std::string tooLongName(300, 'a');
    std::string tooLongPath;
    while (tooLongPath.size() < 5000) {
        tooLongPath += "/" + std::string(200, 'b');
    }
    WriteFile(root_ + "/file", "x");
    struct Case {
        const char* what;
        std::string path;
        bool ok;
        win::DWORD error;
    };
    const Case creates[] = {
        {"new folder", root_ + "/new", true, 0},
        {"existing folder", root_ + "/new", false, win::ERROR_ALREADY_EXISTS},
        {"existing file", root_ + "/file", false, win::ERROR_ALREADY_EXISTS},
        {"trailing slash", root_ + "/slash/", true, 0},
        {"missing parent", root_ + "/missing/child", false, win::ERROR_PATH_NOT_FOUND},
        {"name too long", root_ + "/" + tooLongName, false, win::ERROR_FILENAME_EXCED_RANGE},
        {"path too long", root_ + tooLongPath, false, win::ERROR_FILENAME_EXCED_RANGE},
        {"empty", "", false, win::ERROR_PATH_NOT_FOUND},
        {"chinese name", root_ + "/语文", true, 0},
    };
    for (const Case& c : creates) {
        // A sentinel code, so a failure that leaves the old code in place cannot match the
        // expected one.
        win::SetLastError(12345);
        EXPECT_EQ(win::CreateDirectory(W(c.path)), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(win::GetLastError(), c.error) << c.what;
        }
    }
    EXPECT_TRUE(PathExists(root_ + "/语文"));

    WriteFile(root_ + "/new/inside", "x");
    // Runs after the creates: "new" now holds a file, and "slash", made through a trailing slash,
    // is an empty folder that can go.
    const Case removes[] = {
        {"not empty", root_ + "/new", false, win::ERROR_DIR_NOT_EMPTY},
        {"a file", root_ + "/file", false, win::ERROR_DIRECTORY},
        {"missing", root_ + "/gone", false, win::ERROR_FILE_NOT_FOUND},
        {"missing parent", root_ + "/gone/gone", false, win::ERROR_PATH_NOT_FOUND},
        {"empty folder", root_ + "/slash", true, 0},
    };
    for (const Case& c : removes) {
        EXPECT_EQ(win::RemoveDirectory(W(c.path)), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(win::GetLastError(), c.error) << c.what;
        }
    }
}

TEST_F(Files, CreateDirectoryTreeMakesEveryLevel) {
    EXPECT_TRUE(win::CreateDirectoryTree(W(root_ + "/a/b/c")));
    EXPECT_TRUE(PathExists(root_ + "/a/b/c"));
    // A second call on an existing tree succeeds, but a file at the last level gives
    // ERROR_ALREADY_EXISTS, and a file in the middle of the path gives ERROR_PATH_NOT_FOUND.
    EXPECT_TRUE(win::CreateDirectoryTree(W(root_ + "/a/b/c"))) << "an existing tree is fine";
    WriteFile(root_ + "/f", "x");
    EXPECT_FALSE(win::CreateDirectoryTree(W(root_ + "/f/sub")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(win::CreateDirectoryTree(W(root_ + "/f")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    // A system path keeps its bytes, UTF-8 or not; a trailing "/" is fine.
    EXPECT_TRUE(win::CreateSystemDirectoryTree(root_ + "/d\xFF/e/"));
    EXPECT_TRUE(PathExists(root_ + "/d\xFF/e"));
    // An empty system path makes no tree.
    EXPECT_FALSE(win::CreateSystemDirectoryTree(""));
}

TEST_F(Files, ExistsDeleteAndAttributes) {
    WriteFile(root_ + "/numbers", "12345");
    win::FileAttributeData data;
    ASSERT_TRUE(win::GetFileAttributesEx(W(root_ + "/numbers"), &data));
    EXPECT_EQ(data.size, 5u);
    // A plain file reports FILE_ATTRIBUTE_NORMAL alone, while a folder carries the directory bit.
    EXPECT_EQ(data.attributes, win::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(win::GetFileAttributes(W(root_)) & win::FILE_ATTRIBUTE_DIRECTORY,
              win::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(win::GetFileAttributes(W(root_ + "/none")), win::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(win::PathFileExists(W(root_ + "/numbers")));
    EXPECT_TRUE(win::DeleteFile(W(root_ + "/numbers")));
    EXPECT_FALSE(win::PathFileExists(W(root_ + "/numbers")));
    // PathFileExists also sets the last error when it answers false.
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(win::DeleteFile(W(root_ + "/numbers")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(win::DeleteFile(W(root_ + "/nofolder/data")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    // Deleting a folder as a file gives ERROR_ACCESS_DENIED, not a not-found code.
    EXPECT_FALSE(win::DeleteFile(W(root_)));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

// A zero inside a path would cut it short to another path ("a.desktop\0.mr"
// to "a.desktop"): such a path names nothing. Zeros that only end a buffer
// are its terminator.
TEST_F(Files, APathWithAZeroInsideNamesNothing) {
    WriteFile(root_ + "/real", "x");
    // Characters after an inner zero make the whole path name nothing, while trailing zeros only
    // are accepted as terminators.
    EXPECT_FALSE(win::PathFileExists(W(root_ + "/real") + std::wstring(L"\0/../other", 10)));
    EXPECT_TRUE(win::PathFileExists(W(root_ + "/real") + std::wstring(L"\0\0", 2)));
    const std::wstring planted = W(root_ + "/a.desktop") + std::wstring(L"\0.mr", 4);
    EXPECT_FALSE(win::CopyFile(W(root_ + "/real"), planted, false));
    EXPECT_FALSE(win::CreateDirectory(planted));
    EXPECT_FALSE(mirel::test::PathExists(root_ + "/a.desktop"));
    // ToSystemPath returns an empty string for such a path.
    EXPECT_EQ(win::ToSystemPath(std::wstring(L"/x\0y", 4)), "");
}

TEST_F(Files, MoveNeverReplacesWithoutTheFlag) {
    WriteFile(root_ + "/a", "A");
    WriteFile(root_ + "/b", "B");
    // With flags 0, an existing target is refused, and both files keep their content.
    EXPECT_FALSE(win::MoveFileEx(W(root_ + "/a"), W(root_ + "/b"), 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(root_ + "/a"), "A");
    EXPECT_EQ(ReadFile(root_ + "/b"), "B");

    EXPECT_TRUE(win::MoveFileEx(W(root_ + "/a"), W(root_ + "/b"),
                                win::MOVEFILE_REPLACE_EXISTING | win::MOVEFILE_WRITE_THROUGH));
    EXPECT_FALSE(PathExists(root_ + "/a"));
    EXPECT_EQ(ReadFile(root_ + "/b"), "A");

    EXPECT_TRUE(win::MoveFileEx(W(root_ + "/b"), W(root_ + "/c"), 0));
    EXPECT_EQ(ReadFile(root_ + "/c"), "A");

    EXPECT_FALSE(win::MoveFileEx(W(root_ + "/none"), W(root_ + "/d"), 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(win::MoveFileEx(W(root_ + "/c"), W(root_ + "/nofolder/d"), 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(PathExists(root_ + "/c"));
}

TEST_F(Files, CopyKeepsBytesAndPermissions) {
    // Byte i is i*7 truncated to char, so the pattern runs through every byte value, zero
    // included, over 200000 bytes.
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    WriteFile(root_ + "/src", bytes);
    chmod((root_ + "/src").c_str(), 0640);
    ASSERT_TRUE(win::CopyFile(W(root_ + "/src"), W(root_ + "/dst"), true));
    EXPECT_EQ(ReadFile(root_ + "/dst"), bytes);
    struct stat info;
    ASSERT_EQ(stat((root_ + "/dst").c_str(), &info), 0);
    // The copy takes the source's permission bits, here 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    WriteFile(root_ + "/src", "new");
    // With the fail-if-exists flag, an existing target gives ERROR_FILE_EXISTS, not the
    // ERROR_ALREADY_EXISTS of a move, and the target is left as it was.
    EXPECT_FALSE(win::CopyFile(W(root_ + "/src"), W(root_ + "/dst"), true));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFile(root_ + "/dst"), bytes);
    EXPECT_TRUE(win::CopyFile(W(root_ + "/src"), W(root_ + "/dst"), false));
    EXPECT_EQ(ReadFile(root_ + "/dst"), "new");

    EXPECT_FALSE(win::CopyFile(W(root_ + "/none"), W(root_ + "/x"), false));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(win::CopyFile(W(root_ + "/src"), W(root_ + "/nofolder/x"), false));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    // The count covers what the fixture and this test made, so a temporary copy left by any of the
    // calls, failed ones included, would raise it.
    EXPECT_EQ(EntryCount(root_), 6u) << "no temporary file is left behind";
}

TEST_F(Files, ReadWholeFile) {
    std::string bytes;
    // The embedded zero shows the read returns the file's bytes as they are, not a C string.
    WriteFile(root_ + "/f", std::string("a\0b", 3));
    ASSERT_TRUE(win::ReadWholeFile(W(root_ + "/f"), &bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    EXPECT_FALSE(win::ReadWholeFile(W(root_ + "/none"), &bytes));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // A folder read as a file gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(win::ReadWholeFile(W(root_), &bytes));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

// What stands in a file's place may be no file at all, or far larger than
// any file the programs write: each read ends at once with its reason,
// holding no more than the limit, and leaves *bytes as it was.
TEST_F(Files, ReadWholeFileTakesOnlyRegularFilesUpToItsLimit) {
    const std::string fifo = root_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = root_ + "/sparse";
    WriteFile(sparse, "");
    // Extends the empty file to 6 GiB, so its size is large while almost nothing is written.
    ASSERT_EQ(truncate(sparse.c_str(), 6LL << 30), 0);  // 6 GiB, no blocks on disk
    WriteFile(root_ + "/hundred", std::string(100, 'h'));
    ASSERT_EQ(symlink((root_ + "/hundred").c_str(), (root_ + "/link").c_str()), 0);
    ASSERT_EQ(symlink((root_ + "/none").c_str(), (root_ + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (root_ + "/zero").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t limit;
        win::FileLinks links;
        // 0 means the read must succeed and return the 100 'h' bytes.
        win::DWORD error;  // 0: read
    };
    const Case cases[] = {
        {"a pipe without a writer", fifo, win::kReadWholeFileLimit, win::FileLinks::kFollow,
         win::ERROR_NOT_SUPPORTED},
        {"a link to a device", root_ + "/zero", win::kReadWholeFileLimit, win::FileLinks::kFollow,
         win::ERROR_NOT_SUPPORTED},
        {"a device", "/dev/null", win::kReadWholeFileLimit, win::FileLinks::kFollow,
         win::ERROR_NOT_SUPPORTED},
        {"a sparse 6 GiB file", sparse, win::kReadWholeFileLimit, win::FileLinks::kFollow,
         win::ERROR_FILE_TOO_LARGE},
        {"one byte over", root_ + "/hundred", 99, win::FileLinks::kFollow,
         win::ERROR_FILE_TOO_LARGE},
        {"exactly the limit", root_ + "/hundred", 100, win::FileLinks::kFollow, 0},
        // A file whose size says nothing of its content: the limit holds
        // while it is read.
        {"a growing file", "/proc/self/maps", 10, win::FileLinks::kFollow,
         win::ERROR_FILE_TOO_LARGE},
        {"a link, followed", root_ + "/link", 100, win::FileLinks::kFollow, 0},
        {"a link, refused", root_ + "/link", 100, win::FileLinks::kRefuse,
         win::ERROR_CANT_RESOLVE_FILENAME},
        {"a dangling link, refused", root_ + "/dangling", 100, win::FileLinks::kRefuse,
         win::ERROR_CANT_RESOLVE_FILENAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = "before";
        // The read runs on its own thread, so a call blocked on the pipe cannot hang the whole
        // test.
        auto read = std::async(std::launch::async, [&] {
            const bool ok = win::ReadWholeFile(W(c.path), &bytes, c.limit, c.links);
            return std::make_pair(ok, win::GetLastError());
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a read stuck on the pipe go before failing.
            int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            close(writer);
            read.wait();
            ADD_FAILURE() << "the read did not end";
            continue;
        }
        const auto [ok, error] = read.get();
        // The call succeeds exactly when the row expects no error; with a limit of 100, a 100-byte
        // file is read while 99 refuses it.
        EXPECT_EQ(ok, c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(error, c.error);
            // A failed read leaves the caller's buffer untouched.
            EXPECT_EQ(bytes, "before");
        } else {
            EXPECT_EQ(bytes, std::string(100, 'h'));
        }
    }
}

TEST_F(Files, AtomicWriteReplacesWholeAndKeepsMode) {
    std::string path = root_ + "/store";
    ASSERT_TRUE(win::WriteFileAtomic(W(path), "first"));
    EXPECT_EQ(ReadFile(path), "first");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(win::WriteFileAtomic(W(path), "second"));
    EXPECT_EQ(ReadFile(path), "second");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The replacement keeps the mode the old file had (0600), not the default for a new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A relative link beside the store: writing through it replaces the file it points to, not the
    // link itself.
    ASSERT_EQ(symlink("store", (root_ + "/link").c_str()), 0);
    ASSERT_TRUE(win::WriteFileAtomic(W(root_ + "/link"), "through link"));
    EXPECT_EQ(ReadFile(path), "through link");
    struct stat link;
    ASSERT_EQ(lstat((root_ + "/link").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";

    EXPECT_FALSE(win::WriteFileAtomic(W(root_ + "/nofolder/store"), "x"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(win::WriteFileAtomic(W(root_ + "/data"), "x")) << "data is a folder";
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    // As in the copy test, the count shows no temporary file survived the failed writes.
    EXPECT_EQ(EntryCount(root_), 6u) << "no temporary file is left behind";
}

TEST_F(Files, PrivateFoldersAndFilesAreTheOwnersOnly) {
    // Returns 0 for a path that cannot be stat'ed, so a missing path cannot match any expected
    // mode.
    auto mode = [](const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    ASSERT_EQ(mkdir((root_ + "/shared").c_str(), 0755), 0);
    ASSERT_TRUE(win::CreatePrivateDirectoryTree(W(root_ + "/shared/a/b")));
    // Levels that were missing are made 0700; an existing parent keeps its mode.
    EXPECT_EQ(mode(root_ + "/shared"), 0755u) << "a folder above that was there stays";
    EXPECT_EQ(mode(root_ + "/shared/a"), 0700u);
    EXPECT_EQ(mode(root_ + "/shared/a/b"), 0700u);
    chmod((root_ + "/shared/a/b").c_str(), 0775);
    ASSERT_TRUE(win::CreatePrivateDirectoryTree(W(root_ + "/shared/a/b")));
    // Run again on an existing tree, the last folder is narrowed from 0775 back to 0700.
    EXPECT_EQ(mode(root_ + "/shared/a/b"), 0700u) << "the last folder is narrowed";

    const std::string file = root_ + "/shared/a/b/secret.ini";
    // On a missing file this creates an empty one with mode 0600; on an existing file it narrows
    // the mode and keeps the content.
    ASSERT_TRUE(win::MakeOwnerOnlyFile(W(file)));
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(ReadFile(file), "");
    WriteFile(file, "[k]\nv=1\n");
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(win::MakeOwnerOnlyFile(W(file)));
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(ReadFile(file), "[k]\nv=1\n") << "the content stays";

    ASSERT_EQ(symlink("secret.ini", (root_ + "/shared/a/b/link").c_str()), 0);
    // A link is refused with ERROR_ACCESS_DENIED even when it points to a file in the same folder.
    EXPECT_FALSE(win::MakeOwnerOnlyFile(W(root_ + "/shared/a/b/link")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(win::MakeOwnerOnlyFile(W(root_ + "/missing/secret.ini")));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(win::CreatePrivateDirectoryTree(W(file))) << "a file is in the way";
}

// A writer thread swaps the store between two 1 MiB contents 40 times while this thread reads in a
// loop; any read that is neither all 'a' nor all 'b' counts as bad.
TEST_F(Files, ReadersNeverSeeAHalfWrittenFile) {
    std::string path = root_ + "/store";
    const std::string a(1 << 20, 'a');
    const std::string b(1 << 20, 'b');
    ASSERT_TRUE(win::WriteFileAtomic(W(path), a));
    // Atomic, as the writer sets it while the reading loop tests it on another thread.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            win::WriteFileAtomic(W(path), i % 2 ? a : b);
        }
        done = true;
    });
    int bad = 0;
    int reads = 0;
    while (!done) {
        std::string content = ReadFile(path);
        ++reads;
        if (content != a && content != b) {
            ++bad;
        }
    }
    writer.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

// The data folder comes from XDG_DATA_HOME without its trailing slash; a relative value is ignored
// for HOME/.local/share, and an empty XDG_CONFIG_HOME falls back to HOME/.config.
TEST(Folders, FromTheXdgVariables) {
    TestHome home;
    EXPECT_EQ(win::GetLocalAppDataFolder(), W(home.DataHome()));
    setenv("XDG_DATA_HOME", (home.Root() + "/elsewhere/").c_str(), 1);
    EXPECT_EQ(win::GetLocalAppDataFolder(), W(home.Root() + "/elsewhere"));
    EXPECT_FALSE(PathExists(home.Root() + "/elsewhere")) << "the query creates nothing";
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", home.Root().c_str(), 1);
    EXPECT_EQ(win::GetLocalAppDataFolder(), W(home.Root() + "/.local/share"));
    EXPECT_EQ(win::GetUserConfigFolder(), W(home.ConfigHome()));
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(win::GetUserConfigFolder(), W(home.Root() + "/.config"));

    // The temp path ends in "/": TMPDIR when set, otherwise "/tmp/".
    EXPECT_EQ(win::GetTempPath(), W(home.Tmp() + "/"));
    unsetenv("TMPDIR");
    EXPECT_EQ(win::GetTempPath(), L"/tmp/");
}

// Leftovers of killed writes go at the next start; nothing else does: not
// a live process' file, not another name, a link or a folder.
TEST(TempFiles, OnlyStaleLeftoversOfTheProgramAreRemoved) {
    mirel::test::TestHome home;
    const std::string folder = home.Root() + "/config";
    ASSERT_TRUE(win::CreateSystemDirectoryTree(folder));
    // A child that exits at once and is reaped, so its pid names a process that no longer runs.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getpid());
    const std::string target = home.Root() + "/target";
    mirel::test::WriteFile(target, "kept");
    // Only the ".0" and ".17" files match a dead pid followed by a plain number. The others have a
    // live pid, a non-numeric or missing suffix, a leading zero in the pid or the number, or
    // another name.
    for (const std::string& name :
         {".~mirel." + dead + ".0", ".~mirel." + dead + ".17", ".~mirel." + live + ".3",
          ".~mirel." + dead + ".x", ".~mirel." + dead, ".~mirel.0" + dead + ".1",
          ".~mirel." + dead + ".01", std::string("config.ini")}) {
        mirel::test::WriteFile(folder + "/" + name, "bytes");
    }
    // A link and a folder carrying matching names must also stay.
    ASSERT_EQ(symlink(target.c_str(), (folder + "/.~mirel." + dead + ".4").c_str()), 0);
    ASSERT_TRUE(win::CreateSystemDirectoryTree(folder + "/.~mirel." + dead + ".5"));

    std::vector<std::string> removed = win::RemoveStaleTempFiles(win::FromSystemPath(folder));
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed,
              (std::vector<std::string>{".~mirel." + dead + ".0", ".~mirel." + dead + ".17"}));
    for (const std::string& kept :
         {".~mirel." + live + ".3", ".~mirel." + dead + ".x", ".~mirel." + dead,
          ".~mirel.0" + dead + ".1", ".~mirel." + dead + ".01", std::string("config.ini"),
          ".~mirel." + dead + ".4", ".~mirel." + dead + ".5"}) {
        EXPECT_TRUE(mirel::test::PathExists(folder + "/" + kept)) << kept;
    }
    // The link's target keeps its content, so the link was not followed.
    EXPECT_EQ(mirel::test::ReadFile(target), "kept");
    // A missing folder gives an empty list rather than a failure.
    EXPECT_TRUE(win::RemoveStaleTempFiles(win::FromSystemPath(home.Root() + "/none")).empty());
}

// The reasons a message tells apart: a read-only file system is not a
// missing permission.
TEST(LastError, ReasonsThatMessagesTellApart) {
    // Read-only, permission and full-disk errno values map to three distinct Windows codes.
    EXPECT_EQ(win::ErrorFromErrno(EROFS), win::ERROR_WRITE_PROTECT);
    EXPECT_EQ(win::ErrorFromErrno(EACCES), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(win::ErrorFromErrno(ENOSPC), win::ERROR_DISK_FULL);
}

TEST(Folders, ModuleFileAndFolder) {
    std::wstring module = win::GetModuleFileName();
    ASSERT_GT(module.size(), 9u);
    // The test binary is named win_test, so the module path ends in that name.
    EXPECT_EQ(module.substr(module.size() - 9), L"/win_test");
    std::wstring folder = win::GetModuleFolder();
    EXPECT_EQ(folder + L"/win_test", module);
    // An override replaces the folder, and an empty override restores the real one.
    win::OverrideModuleFolderForTest(L"/some/where");
    EXPECT_EQ(win::GetModuleFolder(), L"/some/where");
    win::OverrideModuleFolderForTest(L"");
    EXPECT_EQ(win::GetModuleFolder(), folder);
}

}  // namespace

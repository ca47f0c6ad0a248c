// The message store on real files in a scratch home: the file format, the
// members kept apart, the pop-up queue taken newest first, hostile files
// set aside, and the older versions' INI file carried over.
#include "desk/core/messages/message_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

// The same text that store_document gives to kDownloadFailedNotice, so expected files and lines
// can be spelled out in full.
const std::string kDownloadLine = "  下载失败，请重新下载！";

// Each test gets a fresh TestHome, constructed before SetUp runs, so InitAppDataDir and the store
// paths resolve inside that scratch home.
class MessageStore : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppDataDir();
        folder_ = win::ToSystemPath(MessageStoreFolder());
        path_ = MessageCentreFilePath();
    }

    std::vector<StoredNotice> Notices(const std::string& user) {
        std::vector<StoredNotice> notices;
        // Every read in these tests must succeed; a false from ReadUserNotices fails the test that
        // called this helper.
        EXPECT_TRUE(ReadUserNotices(path_, user, &notices));
        return notices;
    }

    // Reads the log file and joins each pair of bytes after the first two into one little-endian
    // 16-bit unit. The text is then converted to UTF-8 so that plain find calls work on it.
    std::string Log() const {
        std::string bytes = ReadFile(home_.DataHome() + "/Mirel/crashdump/MRlog/MirelDesk.log");
        std::wstring text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return win::ToSystemPath(text);
    }

    TestHome home_;
    std::string folder_;
    std::string path_;
};

TEST_F(MessageStore, FirstNoticeMakesTheFolderAndAFileOfOneMemberAndNotice) {
    // The store folder is "Temp" under the "Mirel" data folder of the scratch home.
    EXPECT_EQ(folder_, home_.DataHome() + "/Mirel/Temp");
    EXPECT_EQ(path_, folder_ + "/ShowMessageInfo.xml");
    EXPECT_EQ(PopUpQueueFilePath(), folder_ + "/ProupNoExpiredMessageInfo.xml");
    // Nothing exists yet, so the first add must create the folder as well as the file.
    ASSERT_FALSE(PathExists(folder_));

    ASSERT_TRUE(
        AddMessageToStore(path_, "1024", kDownloadFailedNotice, "2024-03-05", "语文试卷(a.mr)"));
    // The label stays "gb2312" and the values stay UTF-8 bytes.
    EXPECT_EQ(ReadFile(path_),
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n"
              "<AllUser>\n"
              "    <UserInfo ShowUserId=\"1024\">\n"
              "        <MessageInfo ShowTime=\"2024-03-05\" ShowInfo=\"语文试卷(a.mr)\">\n"
              "            <OhterMessageInfo ShowInfo=\"" +
                  kDownloadLine +
                  "\" color=\"0000FF\" />\n"
                  "        </MessageInfo>\n"
                  "    </UserInfo>\n"
                  "</AllUser>\n");
}

TEST_F(MessageStore, EachTypeGetsItsLineAndTextsComeBackAsTheyWent) {
    struct Case {
        int type;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {kPlainNotice, "plain", {}},
        {kUploadFailedNotice, "微课(v.flv)", {"  上传失败！"}},
        {kDownloadFailedNotice, "<b>&amp; \"quoted\" 'x'\n  two  spaces ", {kDownloadLine}},
        {7, "", {}},
    };
    // Type 7 appears in no table and gets no line. The third text carries markup, entities,
    // quotes, a newline and doubled spaces, and all of it must come back unchanged through
    // attribute escaping.
    for (const Case& c : cases) {
        ASSERT_TRUE(AddMessageToStore(path_, "0", c.type, "2024-03-05", c.text));
    }
    // All four notices go to member "0" and come back in the order they were added.
    std::vector<StoredNotice> notices = Notices("0");
    ASSERT_EQ(notices.size(), std::size(cases));
    for (size_t i = 0; i < notices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notices[i].date, "2024-03-05");
        EXPECT_EQ(notices[i].text, cases[i].text);
        ASSERT_EQ(notices[i].lines.size(), cases[i].lines.size());
        for (size_t j = 0; j < notices[i].lines.size(); ++j) {
            EXPECT_EQ(notices[i].lines[j].text, cases[i].lines[j]);
            EXPECT_EQ(notices[i].lines[j].color, "0000FF");
        }
    }
}

TEST_F(MessageStore, MembersKeepTheirOwnNoticesAndClearingTakesOnlyTheirs) {
    ASSERT_TRUE(AddMessageToStore(path_, "7", kPlainNotice, "2024-01-01", "seven 1"));
    ASSERT_TRUE(AddMessageToStore(path_, "8", kPlainNotice, "2024-01-02", "eight"));
    ASSERT_TRUE(AddMessageToStore(path_, "7", kPlainNotice, "2024-01-03", "seven 2"));
    ASSERT_TRUE(AddMessageToStore(path_, "abc", kPlainNotice, "2024-01-04", "letters"));
    // Differs from "abc" only in case, so it lands in the same "UserInfo", which is why "aBc"
    // finds two notices.
    ASSERT_TRUE(AddMessageToStore(path_, "ABC", kPlainNotice, "2024-01-05", "LETTERS"));
    std::vector<StoredNotice> seven = Notices("7");
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0].text, "seven 1");  // oldest first
    EXPECT_EQ(seven[1].text, "seven 2");
    EXPECT_EQ(Notices("aBc").size(), 2u);  // ids match without regard to case
    // A member that was never written reads as empty, not as a failure.
    EXPECT_TRUE(Notices("9").empty());
    EXPECT_TRUE(HasUserNotices(path_, "8"));
    EXPECT_FALSE(HasUserNotices(path_, "9"));

    ASSERT_TRUE(RemoveUserNotices(path_, "7"));
    EXPECT_TRUE(Notices("7").empty());
    EXPECT_EQ(Notices("8").size(), 1u);
    EXPECT_EQ(Notices("abc").size(), 2u);

    // A file that names a member twice (not one of ours) loses both.
    WriteFile(path_,
              "<AllUser><UserInfo ShowUserId=\"5\"><MessageInfo ShowInfo=\"a\"/></UserInfo>"
              "<UserInfo ShowUserId=\"6\"><MessageInfo ShowInfo=\"six\"/></UserInfo>"
              "<UserInfo ShowUserId=\"5\"><MessageInfo ShowInfo=\"b\"/></UserInfo></AllUser>");
    // Both "UserInfo" of "5" go, because RemoveUserNotices repeats FindUser until none is left;
    // "6", which sits between them, stays.
    ASSERT_TRUE(RemoveUserNotices(path_, "5"));
    EXPECT_TRUE(Notices("5").empty());
    ASSERT_EQ(Notices("6").size(), 1u);
    EXPECT_EQ(Notices("6")[0].text, "six");
    // Nothing of the member's: the file is not rewritten.
    const std::string before = ReadFile(path_);
    // Nothing of "5" is left, so the call succeeds without rewriting the file.
    ASSERT_TRUE(RemoveUserNotices(path_, "5"));
    EXPECT_EQ(ReadFile(path_), before);
}

TEST_F(MessageStore, TheQueueGivesTheNewestFirstAndReadingNeverWrites) {
    const std::string queue = PopUpQueueFilePath();
    ASSERT_TRUE(AddMessageToStore(queue, "3", kPlainNotice, "2024-01-01", "older"));
    ASSERT_TRUE(AddMessageToStore(queue, "3", kUploadFailedNotice, "2024-01-02", "newer"));
    ASSERT_TRUE(AddMessageToStore(queue, "4", kPlainNotice, "2024-01-03", "someone else's"));

    // A file in its own layout is read as it is and left byte for byte.
    const std::string before = ReadFile(queue);
    std::vector<StoredNotice> notices;
    ASSERT_TRUE(ReadUserNotices(queue, "3", &notices));
    EXPECT_TRUE(HasUserNotices(queue, "3"));
    EXPECT_EQ(ReadFile(queue), before);

    StoredNotice taken;
    // The upload-failed notice was added last, so it is taken first, together with its line.
    ASSERT_TRUE(TakeNewestNotice(queue, "3", &taken));
    EXPECT_EQ(taken.text, "newer");
    ASSERT_EQ(taken.lines.size(), 1u);
    EXPECT_EQ(taken.lines[0].text, "  上传失败！");
    ASSERT_TRUE(TakeNewestNotice(queue, "3", &taken));
    EXPECT_EQ(taken.text, "older");
    EXPECT_FALSE(HasUserNotices(queue, "3"));
    const std::string emptied = ReadFile(queue);
    // With nothing left the call returns false, and the file stays as it was after the last take.
    EXPECT_FALSE(TakeNewestNotice(queue, "3", &taken));
    EXPECT_EQ(ReadFile(queue), emptied);
    // The takes for member "3" leave member "4" untouched.
    EXPECT_TRUE(HasUserNotices(queue, "4"));
    // A missing file opens as kNone, which TakeNewestNotice reports as false.
    EXPECT_FALSE(TakeNewestNotice(folder_ + "/missing.xml", "3", &taken));
}

// Files that are no store: each is moved aside with a log line, reading
// shows nothing, and the next notice starts a fresh file.
TEST_F(MessageStore, FilesThatAreNoStoreAreSetAsideAndTheStoreStartsAfresh) {
    // A file outside the store folder, used as the target of the link case; it must never be
    // written through the link.
    const std::string outside = home_.Root() + "/outside.txt";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"not XML", [](const std::string& p) { WriteFile(p, "this is { not xml"); }},
        {"empty", [](const std::string& p) { WriteFile(p, ""); }},
        {"a zero byte",
         [](const std::string& p) { WriteFile(p, std::string("<AllUser/>\0<x", 13)); }},
        {"too large",
         [](const std::string& p) {
             // Nine MiB of spaces puts the file past the 8 MiB limit, so it is moved aside on its
             // size before any parsing.
             WriteFile(p, "<AllUser>" + std::string(9u << 20, ' ') + "</AllUser>");
         }},
        {"too deep",
         [](const std::string& p) {
             std::string deep;
             // Far deeper than the 16 levels a store may nest.
             for (int i = 0; i < 100000; ++i) deep += "<a>";
             WriteFile(p, deep);
         }},
        // A depth that counts every "</" is fooled by a comment of them.
        {"deep behind a comment of end tags",
         [](const std::string& p) {
             std::string file = "<AllUser><!--";
             for (int i = 0; i < 200000; ++i) file += "</a>";
             file += "-->";
             for (int i = 0; i < 200000; ++i) file += "<a>";
             WriteFile(p, file);
         }},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link outside",
         [&](const std::string& p) { ASSERT_EQ(symlink(outside.c_str(), p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's ".broken" may be a file or, after the folder case, a folder. Both
        // removals are tried so that the next move-aside finds the name free.
        win::DeleteFile(win::FromSystemPath(path_ + ".broken"));
        rmdir((path_ + ".broken").c_str());
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder_)));
        // Restored every time, so the final check on the outside file holds for every case.
        WriteFile(outside, "<AllUser><UserInfo ShowUserId=\"0\"/></AllUser>");
        c.make(path_);

        // Starts with one element so the test proves that the read clears the vector.
        std::vector<StoredNotice> notices{StoredNotice{}};
        EXPECT_TRUE(ReadUserNotices(path_, "0", &notices));
        EXPECT_TRUE(notices.empty());
        struct stat st;
        // Uses lstat, so a moved link is found as itself rather than through its target.
        EXPECT_EQ(lstat((path_ + ".broken").c_str(), &st), 0);
        EXPECT_FALSE(PathExists(path_));

        // With the bad file moved aside, the next notice starts a new store.
        ASSERT_TRUE(AddMessageToStore(path_, "0", kPlainNotice, "2024-01-01", "fresh"));
        ASSERT_EQ(Notices("0").size(), 1u);
        // The link was moved, not followed, so the outside file keeps its bytes.
        EXPECT_EQ(ReadFile(outside), "<AllUser><UserInfo ShowUserId=\"0\"/></AllUser>");
        EXPECT_NE(Log().find("ShowMessageInfo.xml"), std::string::npos);
        // Removes the fresh store so the next case can write its own bad file at the path.
        ASSERT_TRUE(win::DeleteFile(win::FromSystemPath(path_)));
    }
    // Each kind of bad file has its own log reason, and all of them are checked across the cases
    // at once.
    EXPECT_NE(Log().find("is not a plain file; moved to"), std::string::npos);
    EXPECT_NE(Log().find("is a link; moved to"), std::string::npos);
    EXPECT_NE(Log().find("is too large; moved to"), std::string::npos);
    EXPECT_NE(Log().find("is nested too deep; moved to"), std::string::npos);
    EXPECT_NE(Log().find("is not store XML; moved to"), std::string::npos);
}

// A store a few bytes under its limit takes two more notices over two
// starts: it makes room by dropping the oldest, never growing into a file
// the next start sets aside.
TEST_F(MessageStore, AFullStoreDropsItsOldestNoticesAndStaysReadable) {
    // As the store writes it.
    const std::string notice = "        <MessageInfo ShowTime=\"2024-01-01\" ShowInfo=\"" +
                               std::string(180, 'x') + "\" />\n";
    // Member "7" holds the single notice with the earliest date; member "8" takes all the filler
    // notices.
    std::string file = "<AllUser>\n    <UserInfo ShowUserId=\"7\">\n";
    file += "        <MessageInfo ShowTime=\"2023-06-01\" ShowInfo=\"the oldest\" />\n";
    file += "    </UserInfo>\n    <UserInfo ShowUserId=\"8\">\n";
    const std::string end = "    </UserInfo>\n</AllUser>\n";
    // Adds filler notices while one more still fits under a limit 16 bytes short of 8 MiB. The
    // file therefore reads back but has no room for another notice.
    while (file.size() + notice.size() + end.size() < (8u << 20) - 16) {
        file += notice;
    }
    file += end;
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder_)));
    WriteFile(path_, file);
    // Counted before any add, to bound how many old notices the trimming removes.
    const size_t before = Notices("8").size();

    for (const char* text : {"first added", "second added"}) {
        // Each add pushes the printed store past the limit, so SaveStore writes a trimmed copy
        // instead.
        ASSERT_TRUE(AddMessageToStore(path_, "8", kPlainNotice, "2026-12-14", text));
        std::vector<StoredNotice> notices = Notices("8");  // the next start
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.back().text, text);
        // The saved file stays within the limit, so the next read does not move it aside.
        EXPECT_LE(ReadFile(path_).size(), 8u << 20);
        EXPECT_FALSE(PathExists(path_ + ".broken"));
    }
    // The 2023-06-01 notice had the earliest date of any member, so it is dropped first.
    EXPECT_TRUE(Notices("7").empty());  // the oldest of all went first
    const std::vector<StoredNotice> kept = Notices("8");
    // kept being at least before − 2 means at most four notices were dropped over the two adds,
    // member 7's included.
    EXPECT_GE(kept.size(), before - 2);
    // The first added notice survived the second save as the one before last.
    EXPECT_EQ(kept[kept.size() - 2].text, "first added");
    EXPECT_NE(Log().find("is full"), std::string::npos);
}

TEST_F(MessageStore, AStoreWithoutItsRootOrMembersTakesNotices) {
    struct Case {
        const char* file;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"gb2312\" ?><AllUser/>"},
        {"<Other/>"},
        {"<AllUser><UserInfo/></AllUser>"},  // a member without an id is ""
    };
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder_)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(path_, c.file);
        // Each of these files reads as a store, so the notice is added without setting the file
        // aside; for "<Other/>" an "AllUser" is appended after the foreign root.
        ASSERT_TRUE(AddMessageToStore(path_, "12", kPlainNotice, "2024-01-01", "kept"));
        ASSERT_EQ(Notices("12").size(), 1u);
        EXPECT_FALSE(PathExists(path_ + ".broken"));
    }
    // The id-less "UserInfo" matches "", but it holds no notices.
    EXPECT_TRUE(Notices("").empty());
}

class Migration : public MessageStore {
protected:
    // Checks the legacy path and makes the store folder, which the INI file is then written into.
    void SetUp() override {
        MessageStore::SetUp();
        ini_ = LegacyMessageIniPath();
        ASSERT_EQ(ini_, folder_ + "/ShowMessageInfo.ini");
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(folder_)));
    }
    std::string ini_;
};

TEST_F(Migration, EachEntryGoesToItsOwnMemberAndTheIniGoesOnceSaved) {
    const std::string long_text(3000, 'x');
    // The count is 4 but only three entries exist. The third entry uses a lower-case "time3" key,
    // which is still read, and entry 2 names no member.
    WriteFile(ini_,
              "[ShowTime]\r\ntotle=4\r\nTime1=2019-05-01\r\nTime2=2019-05-02\r\n"
              "time3=2019-05-03\r\n"
              "[ShowInfo]\r\nInfo1=第一条\r\nInfo2=" +
                  long_text +
                  "\r\nInfo3=third\r\n"
                  "[ShowUserId]\r\nUser1=5\r\nUser3=6\r\n");
    // The existing notice of "5" stays first; migrated entries are appended after it.
    ASSERT_TRUE(AddMessageToStore(path_, "5", kPlainNotice, "2024-01-01", "already there"));
    ASSERT_TRUE(MigrateShowMessageIni(ini_, path_, "42"));
    EXPECT_FALSE(PathExists(ini_));

    std::vector<StoredNotice> five = Notices("5");
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[1].date, "2019-05-01");
    EXPECT_EQ(five[1].text, "第一条");
    EXPECT_TRUE(five[1].lines.empty());
    // No member named: the member signed in now; a long text up to 2339.
    std::vector<StoredNotice> current = Notices("42");
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].text, long_text.substr(0, 2339));
    ASSERT_EQ(Notices("6").size(), 1u);
    EXPECT_EQ(Notices("6")[0].date, "2019-05-03");

    // Done once: a second call finds no INI file.
    const std::string after = ReadFile(path_);
    // With the INI file already deleted, the second call changes nothing and still succeeds.
    ASSERT_TRUE(MigrateShowMessageIni(ini_, path_, "42"));
    EXPECT_EQ(ReadFile(path_), after);
}

TEST_F(Migration, TheIniStaysWhenTheStoreCannotBeSaved) {
    // A plain file named "file" blocks the folder that this XML path needs, so the save fails.
    const std::string blocked = folder_ + "/file/ShowMessageInfo.xml";
    WriteFile(folder_ + "/file", "a file where a folder would have to be");
    WriteFile(ini_, "[ShowTime]\ntotle=1\nTime1=2019-05-01\n[ShowInfo]\nInfo1=one\n");
    EXPECT_FALSE(MigrateShowMessageIni(ini_, blocked, "42"));
    EXPECT_TRUE(PathExists(ini_));
    // The same INI file with a writable path: the migration succeeds, and only then is the INI
    // file deleted.
    ASSERT_TRUE(MigrateShowMessageIni(ini_, path_, "42"));
    EXPECT_EQ(Notices("42").size(), 1u);
    EXPECT_FALSE(PathExists(ini_));
}

TEST_F(Migration, CountsThatNameNothingAndOldCodePageFiles) {
    struct Case {
        std::string ini;
        size_t notices;
    } cases[] = {
        // A count far beyond the entries walks only the entries there are.
        {"[ShowTime]\ntotle=2000000000\nTime1=2019-01-01\n[ShowInfo]\nInfo1=one\n", 1},
        {"[ShowTime]\ntotle=0\nTime1=2019-01-01\n[ShowInfo]\nInfo1=one\n", 0},
        {"[ShowTime]\ntotle=-3\n", 0},
        {"not an ini file at all", 0},
        // Written in the ANSI code page by the older versions.
        {"[ShowTime]\ntotle=1\nTime1=2019-01-01\n[ShowInfo]\nInfo1=" +
             win::WideToMultiByte(win::CodePage::Ansi, L"语文") + "\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Each case starts with no store file, so the count belongs to that case alone.
        win::DeleteFile(win::FromSystemPath(path_));
        WriteFile(ini_, c.ini);
        // Even an INI file with nothing to carry over returns true and is deleted.
        ASSERT_TRUE(MigrateShowMessageIni(ini_, path_, "42"));
        EXPECT_FALSE(PathExists(ini_));
        EXPECT_EQ(Notices("42").size(), c.notices);
    }
    // After the last case, the ANSI code page text reads back as UTF-8.
    EXPECT_EQ(Notices("42")[0].text, "语文");
}

}  // namespace

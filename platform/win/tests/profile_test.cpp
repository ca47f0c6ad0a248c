#include "platform/win/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ini_document.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

std::wstring W(const std::string& path) {
    return win::FromSystemPath(path);
}

class Profile : public ::testing::Test {
protected:
    TestHome home_;
    std::string file_ = home_.Root() + "/config.ini";
    std::wstring path_ = W(file_);
};

const char kFixture[] =
    "; settings of the client\r\n"
    "[Settings]\r\n"
    "Name = \"Quoted Value\"  \r\n"
    "Single='single'\r\n"
    "Plain =  spaced value  \r\n"
    "Empty=\r\n"
    "Number=42abc\r\n"
    "Negative= -17\r\n"
    "Huge=99999999999\r\n"
    "NotNumber=abc\r\n"
    "Mismatched=\"abc'\r\n"
    "Inner=a\"b\"c\r\n"
    "[settings]\r\n"
    "Name=second section of the name\r\n"
    "Only=in the second\r\n"
    "  [ Other ] trailing text\r\n"
    "key=other\r\n"
    "orphan line\r\n";

TEST_F(Profile, ReadsLikeWindows) {
    WriteFile(file_, kFixture);
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Settings", L"Name", L"d", L"Quoted Value"},
        {L"SETTINGS", L"name", L"d", L"Quoted Value"},
        {L"Settings", L"Single", L"d", L"single"},
        {L"Settings", L"Plain", L"d", L"spaced value"},
        {L"Settings", L"Empty", L"d", L""},
        {L"Settings", L"Mismatched", L"d", L"\"abc'"},
        {L"Settings", L"Inner", L"d", L"a\"b\"c"},
        {L"Settings", L"Only", L"d", L"d"},
        {L"Settings", L"Missing", L"default  ", L"default"},
        {L"Settings", L"Missing", nullptr, L""},
        {L"Nowhere", L"Name", L"d", L"d"},
        {L"Other", L"key", L"d", L"other"},
        {L"Other", L"orphan line", L"d", L"d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, c.def, path_), c.expected)
            << c.key;
    }
    const std::pair<const wchar_t*, int> numbers[] = {
        {L"Number", 42},   {L"Negative", -17}, {L"Huge", INT_MAX},
        {L"NotNumber", 0}, {L"Empty", 0},      {L"Missing", 7},
    };
    for (const auto& [key, expected] : numbers) {
        EXPECT_EQ(win::GetPrivateProfileInt(L"Settings", key, 7, path_), expected) << key;
    }
    EXPECT_EQ(win::GetPrivateProfileSectionNames(path_),
              (std::vector<std::wstring>{L"Settings", L"settings", L"Other"}));
    EXPECT_EQ(win::GetPrivateProfileKeyNames(L"other", path_), (std::vector<std::wstring>{L"key"}));
}

TEST_F(Profile, BadFilesGiveTheDefault) {
    struct Case {
        const char* what;
        std::string path;
        std::string content;  // written when not empty
        win::DWORD error;
    };
    const Case cases[] = {
        {"missing file", file_, "", win::ERROR_FILE_NOT_FOUND},
        {"missing folder", home_.Root() + "/none/x.ini", "", win::ERROR_PATH_NOT_FOUND},
        {"a folder", home_.Root() + "/data", "", win::ERROR_ACCESS_DENIED},
        {"binary", file_, std::string("\0\xFF\xFE[\0=\n\x80\x81", 9), win::ERROR_FILE_NOT_FOUND},
        {"only brackets", file_, "[[[]]]\n]=[\n=\n[", win::ERROR_FILE_NOT_FOUND},
        {"name too long", home_.Root() + "/" + std::string(300, 'n') + ".ini", "",
         win::ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) {
            WriteFile(c.path, c.content);
        }
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"k", L"def", W(c.path)), L"def") << c.what;
        EXPECT_EQ(win::GetLastError(), c.error) << c.what;
        EXPECT_EQ(win::GetPrivateProfileInt(L"S", L"k", 5, W(c.path)), 5) << c.what;
    }
}

TEST_F(Profile, ReadsUtf8WithByteOrderMarkAndGbk) {
    WriteFile(file_, "\xEF\xBB\xBF[\xE7\xA7\x91\xE7\x9B\xAE]\nname=\xE8\xAF\xAD\xE6\x96\x87\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"科目", L"name", L"", path_), L"语文");
    WriteFile(file_, "[Subject]\nname=\xD3\xEF\xCE\xC4\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"Subject", L"name", L"", path_), L"语文");
}

// As some editors save: read as UTF-16 and written back in it; a file that
// is no whole UTF-16 is read as far as it goes and never rewritten.
TEST_F(Profile, Utf16FilesReadAndStayUtf16) {
    const std::wstring text = L"; 设置\r\n[FirstRun]\r\nFirstTime=1\r\n[科目]\r\nname=语文𝄞\r\n";
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string le = win::WideToUtf16Le(text);
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (size_t i = 0; i + 1 < le.size(); i += 2) {
            bytes += bigEndian ? le.substr(i + 1, 1) + le.substr(i, 1) : le.substr(i, 2);
        }
        WriteFile(file_, bytes);
        EXPECT_EQ(win::GetPrivateProfileInt(L"FirstRun", L"FirstTime", 0, path_), 1);
        EXPECT_EQ(win::GetPrivateProfileString(L"科目", L"name", L"", path_), L"语文𝄞");
        ASSERT_TRUE(win::WritePrivateProfileString(L"FirstRun", L"FirstTime", L"2", path_));
        std::string expected = bytes;
        const size_t one = bigEndian ? expected.find(std::string("\0001", 2))
                                     : expected.find(std::string("1\0", 2));
        ASSERT_NE(one, std::string::npos);
        expected[bigEndian ? one + 1 : one] = '2';
        EXPECT_EQ(ReadFile(file_), expected) << "only the value changed, in UTF-16";

        // An odd byte at the end: read, never rewritten.
        WriteFile(file_, bytes + "x");
        EXPECT_EQ(win::GetPrivateProfileInt(L"FirstRun", L"FirstTime", 0, path_), 1);
        EXPECT_FALSE(win::WritePrivateProfileString(L"FirstRun", L"FirstTime", L"2", path_));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_DATA);
        EXPECT_EQ(ReadFile(file_), bytes + "x");
    }
}

TEST_F(Profile, WriteCreatesFileAndSection) {
    ASSERT_TRUE(win::WritePrivateProfileString(L"Cookie", L"MyCookie", L"\"abc\"", path_));
    EXPECT_EQ(ReadFile(file_), "[Cookie]\nMyCookie=\"abc\"\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"Cookie", L"MyCookie", L"", path_), L"abc");
    ASSERT_TRUE(win::WritePrivateProfileString(L"Other", L"k", L"语文", path_));
    EXPECT_EQ(ReadFile(file_), "[Cookie]\nMyCookie=\"abc\"\n[Other]\nk=\xE8\xAF\xAD\xE6\x96\x87\n");
}

TEST_F(Profile, RewriteKeepsOtherLines) {
    WriteFile(file_,
              "; top comment\r\n[A]\r\nx = 1\r\n; inside\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3");
    ASSERT_TRUE(win::WritePrivateProfileString(L"a", L"X", L"10", path_));
    ASSERT_TRUE(win::WritePrivateProfileString(L"A", L"new", L"n", path_));
    ASSERT_TRUE(win::WritePrivateProfileString(L"B", L"w", L"4", path_));
    EXPECT_EQ(ReadFile(file_),
              "; top comment\r\n[A]\r\nx=10\r\n; inside\r\ny=2\r\nnew=n\r\n\r\n; about "
              "B\r\n[B]\r\nz=3\r\nw=4\r\n");
}

TEST_F(Profile, NullKeyDeletesTheSectionNullValueTheKey) {
    WriteFile(file_, "[Cookie]\nMyCookie=1\nother=2\n[Keep]\nk=v\n[cookie]\nMore=3\n");
    ASSERT_TRUE(win::WritePrivateProfileString(L"Keep", L"k", nullptr, path_));
    EXPECT_EQ(win::GetPrivateProfileString(L"Keep", L"k", L"gone", path_), L"gone");
    ASSERT_TRUE(win::WritePrivateProfileString(L"Cookie", nullptr, nullptr, path_));
    EXPECT_EQ(ReadFile(file_), "[Keep]\n");
    ASSERT_TRUE(win::WritePrivateProfileString(L"Cookie", nullptr, nullptr, path_))
        << "deleting what is not there succeeds";

    std::string fresh = home_.Root() + "/fresh.ini";
    ASSERT_TRUE(win::WritePrivateProfileString(L"Cookie", nullptr, nullptr, W(fresh)));
    ASSERT_TRUE(win::WritePrivateProfileString(L"Cookie", L"k", nullptr, W(fresh)));
    EXPECT_FALSE(PathExists(fresh)) << "a deletion creates no file";
}

TEST_F(Profile, RefusedWritesLeaveTheFileAlone) {
    const std::string original = "[S]\nk=v\n";
    WriteFile(file_, original);
    struct Case {
        const char* what;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        std::wstring path;
        win::DWORD error;
    };
    const Case cases[] = {
        {"line break in value", L"S", L"k", L"v\n[Evil]\nx=1", path_, win::ERROR_INVALID_PARAMETER},
        {"carriage return in key", L"S", L"k\r", L"v", path_, win::ERROR_INVALID_PARAMETER},
        {"bracket in section", L"S]x", L"k", L"v", path_, win::ERROR_INVALID_PARAMETER},
        {"equals in key", L"S", L"a=b", L"v", path_, win::ERROR_INVALID_PARAMETER},
        {"key like a section", L"S", L"[T", L"v", path_, win::ERROR_INVALID_PARAMETER},
        {"null section", nullptr, L"k", L"v", path_, win::ERROR_INVALID_PARAMETER},
        {"missing folder", L"S", L"k", L"v", W(home_.Root() + "/none/x.ini"),
         win::ERROR_PATH_NOT_FOUND},
        {"a folder", L"S", L"k", L"v", W(home_.Root() + "/data"), win::ERROR_ACCESS_DENIED},
        {"name too long", L"S", L"k", L"v", W(home_.Root() + "/" + std::string(300, 'n')),
         win::ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(win::WritePrivateProfileString(c.section, c.key, c.value, c.path)) << c.what;
        EXPECT_EQ(win::GetLastError(), c.error) << c.what;
        EXPECT_EQ(ReadFile(file_), original) << c.what;
    }
    EXPECT_FALSE(PathExists(home_.Root() + "/none"));
}

// The reading takes blanks and one pair of quotes off a value's ends, as
// Windows' does: a value that must keep them is written in quotes, and one
// no line keeps as it is has no text to be written as.
TEST_F(Profile, AValueIsWrittenSoThatItReadsBackAsItIs) {
    struct Case {
        std::wstring value;
        std::optional<std::wstring> written;
    };
    const Case cases[] = {
        {L"/home/u/dl", L"/home/u/dl"},
        {L"/home/u/dl ", L"\"/home/u/dl \""},
        {L"\t/dl", L"\"\t/dl\""},
        {L"\"quoted\"", L"\"\"quoted\"\""},
        {L"'single'", L"\"'single'\""},
        {L"   ", L"\"   \""},
        {L"\"mismatched'", L"\"mismatched'"},
        {L"\"", L"\""},
        {L"", L""},
        {L"名字\u3000", L"名字\u3000"},
        {L"a\nb", std::nullopt},
        {std::wstring(L"a") + static_cast<wchar_t>(0xD800), std::nullopt},
        {std::wstring(L"a") + static_cast<wchar_t>(0xD83D) + static_cast<wchar_t>(0xDE00),
         std::nullopt},
        {std::wstring(L"a") + static_cast<wchar_t>(0x110000), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::ToSystemPath(c.value));
        const std::optional<std::wstring> written = win::ini::ValueReadBackAsWritten(c.value);
        EXPECT_EQ(written, c.written);
        if (!written) {
            continue;
        }
        ASSERT_TRUE(win::WritePrivateProfileString(L"S", L"k", written->c_str(), path_));
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"k", L"<none>", path_), c.value);
    }
}

// Several keys go in one replacement of the file or not at all: a file that
// takes some of them within its bound but not all keeps every byte, as it
// does for a key that may not be written or a file that cannot be read for
// sure; with room for all of them, all land, up to the bound exactly.
TEST_F(Profile, SeveralKeysLandTogetherOrNotAtAll) {
    const std::vector<win::ProfileEntry> entries = {
        {L"StartupSettings", L"AutoRun", L"1"},    // a new section: 28 bytes
        {L"CloseButtonSetting", L"Type", L"0"},    // the same size
        {L"UpdateSettings", L"UpdateHint", L"1"},  // a new section: 30 bytes
    };
    const std::string head = "[CloseButtonSetting]\nType=1\n";
    auto padded = [&](std::size_t size) {
        return head + std::string(size - head.size() - 1, ';') + "\n";
    };
    constexpr std::uint64_t kBound = 4096;
    struct Case {
        const char* what;
        std::string original;
        std::vector<win::ProfileEntry> entries;
        win::DWORD error;  // ERROR_SUCCESS: all land
    } cases[] = {
        {"room for the first two only", padded(kBound - 28), entries, win::ERROR_FILE_TOO_LARGE},
        {"one byte short", padded(kBound - 57), entries, win::ERROR_FILE_TOO_LARGE},
        {"a key that would change the file's lines",
         head,
         {entries[0], {L"UpdateSettings", L"UpdateHint", L"1\n[Evil]"}},
         win::ERROR_INVALID_PARAMETER},
        {"a line of no encoding", head + "[\xFF]\n", entries, win::ERROR_INVALID_DATA},
        {"room for all, to the byte", padded(kBound - 58), entries, win::ERROR_SUCCESS},
        {"a new file", "", entries, win::ERROR_SUCCESS},
        {"a byte-order mark", "\xEF\xBB\xBF" + head, entries, win::ERROR_SUCCESS},
        {"UTF-16 with its mark",
         "\xFF\xFE" + win::WideToUtf16Le(L"[CloseButtonSetting]\r\nType=1\r\n"), entries,
         win::ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.original.empty()) {
            std::remove(file_.c_str());
        } else {
            WriteFile(file_, c.original);
        }
        const bool written = win::WritePrivateProfileStrings(c.entries, path_, kBound);
        EXPECT_EQ(win::GetLastError(), c.error);
        if (c.error != win::ERROR_SUCCESS) {
            EXPECT_FALSE(written);
            EXPECT_EQ(ReadFile(file_), c.original);
            continue;
        }
        EXPECT_TRUE(written);
        for (const win::ProfileEntry& entry : c.entries) {
            EXPECT_EQ(win::GetPrivateProfileString(entry.section.c_str(), entry.key.c_str(),
                                                   L"<none>", path_),
                      entry.value);
        }
        if (c.original.empty()) {
            continue;
        }
        // The file keeps its mark and encoding; the padded one is full to the byte.
        const std::string now = ReadFile(file_);
        EXPECT_EQ(now.substr(0, 3), c.original.substr(0, 3));
        if (c.original.size() > kBound / 2) {
            EXPECT_EQ(now.size(), kBound);
        }
    }
}

// A lone carriage return ends a line as a CR LF or a LF does: a remembered
// name that ends in one reads without what follows it.
TEST_F(Profile, ALoneCarriageReturnEndsALine) {
    struct Case {
        const char* file;
        const wchar_t* name;
    };
    const Case cases[] = {
        {"[UserInfo]\nusername=stu\re[", L"stu"},
        {"[UserInfo]\rusername=stu\r", L"stu"},
        {"[UserInfo]\r\nusername=stu\r\n", L"stu"},
        {"[Other]\rusername=x\r[UserInfo]\rusername=stu", L"stu"},
    };
    for (const Case& c : cases) {
        WriteFile(file_, c.file);
        EXPECT_EQ(win::GetPrivateProfileString(L"UserInfo", L"username", L"", path_), c.name)
            << c.file;
    }
}

TEST_F(Profile, LineEndsStayAsTheyWere) {
    // Each line keeps the end it had (a lone carriage return among them);
    // a line made since ends as the file's first line does.
    WriteFile(file_, "[S]\nk=v\r\r\n; note\r\n");
    ASSERT_TRUE(win::WritePrivateProfileString(L"S", L"n", L"1", path_));
    EXPECT_EQ(ReadFile(file_), "[S]\nk=v\rn=1\n\r\n; note\r\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"S", L"k", L"", path_), L"v");
}

// Each line reads in the encoding it was written in: a UTF-8 value beside a
// GBK one, in either order. A write keeps the lines it does not change byte
// for byte and writes its own in UTF-8, so the file reads the same after it.
TEST_F(Profile, EachLineReadsInItsOwnEncodingAndKeepsItsBytes) {
    const std::string gbk = win::WideToMultiByte(win::CodePage::Ansi, L"语文");
    ASSERT_EQ(gbk, "\xD3\xEF\xCE\xC4");
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"GBK file", "[S]\nname=" + gbk + "\nutf=\xE8\xAF\xAD\xE6\x96\x87\n"},
        {"UTF-8 file", "\xEF\xBB\xBF[S]\nutf=\xE8\xAF\xAD\xE6\x96\x87\nname=" + gbk + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file_, c.content);
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"name", L"", path_), L"语文");
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"utf", L"", path_), L"语文");
        ASSERT_TRUE(win::WritePrivateProfileString(L"S", L"k", L"新", path_));
        EXPECT_EQ(ReadFile(file_), c.content + "k=\xE6\x96\xB0\n");
        ASSERT_TRUE(win::WritePrivateProfileString(L"S", L"name", L"数学", path_));
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"name", L"", path_), L"数学");
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"utf", L"", path_), L"语文");
        EXPECT_EQ(win::GetPrivateProfileString(L"S", L"k", L"", path_), L"新");
    }
}

// A UTF-8 settings file with a long comment in GBK (an older editor's): the
// download folder reads as written, and a write keeps every other line byte
// for byte. Stray bytes in a comment change nothing either.
TEST_F(Profile, AGbkCommentNeitherChangesAUtf8FolderNorItsBytes) {
    std::wstring comment;
    while (comment.size() < 80) comment += L"这是旧编辑器写下的注释，";
    comment.resize(80);
    const std::string original = "; " + win::WideToMultiByte(win::CodePage::Ansi, comment) +
                                 "\n; \xFF damaged\n[DownLoadSettings]\n"
                                 "DefaultFolder=/home/\xE4\xB8\x8B\xE8\xBD\xBD/\n";
    WriteFile(file_, original);
    EXPECT_EQ(win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"", path_),
              L"/home/下载/");
    ASSERT_TRUE(win::WritePrivateProfileString(L"FirstRun", L"FirstTime", L"1", path_));
    ASSERT_TRUE(win::WritePrivateProfileString(L"DownLoadSettings", L"DefaultFolder",
                                               L"/home/下载/", path_));
    EXPECT_EQ(ReadFile(file_), original + "[FirstRun]\nFirstTime=1\n");
    EXPECT_EQ(win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"", path_),
              L"/home/下载/");
    // Without a single character of more than one byte, too.
    WriteFile(file_, "; \xFF\n[S]\nk=v\n");
    ASSERT_TRUE(win::WritePrivateProfileString(L"S", L"n", L"1", path_));
    EXPECT_EQ(ReadFile(file_), "; \xFF\n[S]\nk=v\nn=1\n");
}

// A section or entry line that is neither UTF-8 nor GBK cannot be read for
// sure: its bad bytes read as U+FFFD, the other lines as written, and the
// file is never rewritten from that guess.
TEST_F(Profile, AFileWithALineOfNoEncodingIsReadButNeverRewritten) {
    const std::string cases[] = {
        "[DownLoadSettings]\nDefaultFolder=/home/\xE5\xAD\xA6\xE7\x94\x9F/\n[S]\nk=a\xFF"
        "b\n",
        "[DownLoadSettings]\nDefaultFolder=/home/\xE5\xAD\xA6\xE7\x94\x9F/\n[S\x80\xFF]\nk=v\n",
    };
    for (const std::string& original : cases) {
        SCOPED_TRACE(original);
        WriteFile(file_, original);
        EXPECT_EQ(win::GetPrivateProfileString(L"DownLoadSettings", L"DefaultFolder", L"", path_),
                  L"/home/学生/");
        EXPECT_FALSE(win::WritePrivateProfileString(L"CloseButtonSetting", L"Type", L"1", path_));
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_DATA);
        EXPECT_FALSE(win::WritePrivateProfileString(L"S", L"k", L"new", path_));
        EXPECT_EQ(ReadFile(file_), original);
    }
    WriteFile(file_, cases[0]);
    EXPECT_EQ(win::GetPrivateProfileString(L"S", L"k", L"", path_),
              L"a\xFFFD"
              L"b");
}

// Every writer adds its own keys; with the lock no update is lost.
TEST_F(Profile, ConcurrentWritersFromThreadsAndProcessesLoseNothing) {
    constexpr int kKeys = 40;
    auto writeKeys = [this](const std::wstring& prefix) {
        for (int i = 0; i < kKeys; ++i) {
            std::wstring key = prefix + std::to_wstring(i);
            win::WritePrivateProfileString(i % 2 ? L"Odd" : L"Even", key.c_str(), key.c_str(),
                                           path_);
        }
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeKeys(L"process");
        _exit(0);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(writeKeys, L"thread" + std::to_wstring(t) + L"_");
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::size_t keys = win::GetPrivateProfileKeyNames(L"Odd", path_).size() +
                       win::GetPrivateProfileKeyNames(L"Even", path_).size();
    EXPECT_EQ(keys, 5u * kKeys);
    EXPECT_EQ(win::GetPrivateProfileString(L"Odd", L"process39", L"", path_), L"process39");
}

}  // namespace

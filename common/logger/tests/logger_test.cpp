/*
 * Tests the named file logger through its public calls, each test with its files under a fresh
 * data home from TestHome: the byte-order mark and line format, rotation at the 2 MiB bound,
 * lookup by exact name, keeping of the last-error code and errno, loss of only the line when no
 * folder can be made, and the cut of long messages. Helpers decode each file from UTF-16LE and
 * split it into CRLF-ended lines for the checks. Threads and forked processes write to one file
 * together, whose lines must neither mix nor vanish, also across one rotation. A last test drives
 * LineBudget with a clock it moves by hand.
 */
#include "common/logger/logger.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/logger/line_budget.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;

// UTF-16LE bytes (no surrogates in these tests) as wide text.
std::wstring FromUtf16Le(const std::string& bytes) {
    std::wstring text;
    // Takes bytes in pairs, low byte first; an odd last byte is ignored. For example, 0x41 0x00
    // gives L'A'.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return text;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring::size_type start = 0;
    // Each CRLF ends one line; text after the last CRLF is not returned, so the check below
    // catches a partial last line.
    for (std::wstring::size_type end; (end = text.find(L"\r\n", start)) != text.npos;
         start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the file ends with a whole line";
    return lines;
}

// The clock the logger stamps with: time() reads a coarser one, which can
// still show the previous second just after the logger's has moved on.
std::wstring Now() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    // Local time, as the logger stamps it; every field has a fixed width, so comparing two such
    // strings orders them by time.
    localtime_r(&now.tv_sec, &local);
    wchar_t text[32];
    swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

class Logger : public ::testing::Test {
protected:
    std::string LogFolder() const { return home_.DataHome() + "/Mirel/crashdump/MRlog"; }
    std::string LogFile(const std::string& name) const { return LogFolder() + "/" + name + ".log"; }

    // The file's lines, after checking that it starts with exactly one mark.
    std::vector<std::wstring> Lines(const std::string& path) {
        std::string bytes = ReadFile(path);
        // 0xFF 0xFE is the UTF-16LE byte-order mark; the rest is decoded and must hold no second
        // mark.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
        std::wstring text = FromUtf16Le(bytes.substr(2));
        EXPECT_EQ(text.find(L'\xFEFF'), text.npos) << "one byte-order mark only";
        return SplitLines(text);
    }

    TestHome home_;
};

TEST_F(Logger, FirstLineMakesFoldersMarkAndLine) {
    // A fresh home has no program folder, so the first line must make the whole chain of folders.
    ASSERT_FALSE(PathExists(home_.DataHome() + "/Mirel"));
    CLogger* logger = GetLogger(L"MirelDesk");
    std::wstring before = Now();
    // A wide string argument needs %ls, as the header says; the non-ASCII text checks that the
    // UTF-16 output keeps it.
    LogInfo(logger, L"start %ls %d", L"语文", 42);
    LogWarn(logger, L"second");
    LogError(logger, L"third");
    std::wstring after = Now();

    std::vector<std::wstring> lines = Lines(LogFile("MirelDesk"));
    ASSERT_EQ(lines.size(), 3u);
    // substr(19) skips the 19-character stamp; levels are five characters wide, so INFO and WARN
    // keep a leading blank.
    EXPECT_EQ(lines[0].substr(19), L" [ INFO] - start 语文 42");
    EXPECT_EQ(lines[1].substr(19), L" [ WARN] - second");
    EXPECT_EQ(lines[2].substr(19), L" [ERROR] - third");
    std::wstring stamp = lines[0].substr(0, 19);
    EXPECT_TRUE(std::regex_match(win::WideToMultiByte(win::CodePage::Utf8, stamp),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // before and after bracket the stamp: it must lie between the two clock readings.
    EXPECT_LE(before, stamp);
    EXPECT_GE(after, stamp);
    // 1 is the threshold at which all three levels are written.
    EXPECT_EQ(logger->m_Level, 1);
}

TEST_F(Logger, RotatesOnlyAboveTwoMebibytes) {
    struct Case {
        const char* name;
        std::size_t size;
        bool rotated;
    };
    // The sizes sit around 2097152 bytes (2 MiB): exactly that size is kept and one byte more
    // rotates, so the bound is strictly greater.
    const Case cases[] = {
        {"small", 100, false},
        {"exact", 2097152, false},
        {"above", 2097153, true},
    };
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(LogFolder())));
    for (const Case& c : cases) {
        // Each file starts with the mark and is filled up to c.size bytes, for example 2 + 2097150
        // 'a's for "exact".
        std::string old = "\xFF\xFE" + std::string(c.size - 2, 'a');
        WriteFile(LogFile(c.name), old);
        // A stale older rotation shows whether rotation replaced it or left it alone.
        WriteFile(LogFolder() + "/" + c.name + ".0.log", "older rotation");
        CLogger* logger = GetLogger(win::MultiByteToWide(win::CodePage::Utf8, c.name).c_str());
        LogInfo(logger, L"line");
        std::string now = ReadFile(LogFile(c.name));
        if (c.rotated) {
            // Rotated: the whole old file became .0.log in place of the stale one, and the new
            // file holds only the new line.
            EXPECT_EQ(ReadFile(LogFolder() + "/" + c.name + ".0.log"), old) << c.name;
            EXPECT_EQ(Lines(LogFile(c.name)).size(), 1u) << c.name;
        } else {
            // Not rotated: the old bytes stay as they were and the line follows them.
            EXPECT_EQ(now.substr(0, old.size()), old) << c.name;
            EXPECT_GT(now.size(), old.size()) << c.name;
            EXPECT_EQ(ReadFile(LogFolder() + "/" + c.name + ".0.log"), "older rotation") << c.name;
        }
    }
    // The file of exactly 2 MiB grew past it with its line: the next line
    // goes into a new file.
    LogInfo(GetLogger(L"exact"), L"next");
    EXPECT_GT(ReadFile(LogFolder() + "/exact.0.log").size(), 2097152u);
    EXPECT_EQ(Lines(LogFile("exact")).size(), 1u);
}

TEST_F(Logger, LoggersByExactName) {
    CLogger* desk = GetLogger(L"MirelDesk");
    EXPECT_EQ(GetLogger(L"MirelDesk"), desk);
    // Lookup is case-sensitive, so a name that differs only in case is a separate logger.
    EXPECT_NE(GetLogger(L"mireldesk"), desk);
    CLogger* unknown = GetLogger(nullptr);
    EXPECT_EQ(GetLogger(L""), unknown);
    // 260 characters is the shortest length refused; 259 still names a logger of its own.
    EXPECT_EQ(GetLogger(std::wstring(260, L'n').c_str()), unknown);
    EXPECT_NE(GetLogger(std::wstring(259, L'n').c_str()), unknown);
    LogInfo(unknown, L"to unknown");
    EXPECT_EQ(Lines(LogFile("unknown")).size(), 1u);
}

TEST_F(Logger, LastErrorAndErrnoAreKept) {
    CLogger* logger = GetLogger(L"MirelDesk");
    // The codes are set before a GetLogger that makes a new logger, so its creation must keep them
    // as well.
    win::SetLastError(1234);
    errno = EDOM;
    logger = GetLogger(L"Another");
    LogInfo(logger, L"a");
    LogWarn(logger, L"b");
    LogError(logger, L"c");
    EXPECT_EQ(win::GetLastError(), 1234u);
    EXPECT_EQ(errno, EDOM);
}

TEST_F(Logger, FolderThatCannotBeMadeLosesOnlyTheLine) {
    // The data folder is a file: no log folder can be made below it.
    WriteFile(home_.Root() + "/blocked", "x");
    // The last argument, 1, overwrites any value already set.
    setenv("XDG_DATA_HOME", (home_.Root() + "/blocked").c_str(), 1);
    win::SetLastError(77);
    CLogger* logger = GetLogger(L"Blocked");
    LogError(logger, L"lost %d", 1);
    // RotateIfNeeded called directly, with no file to measure, must also keep the code.
    logger->RotateIfNeeded();
    EXPECT_EQ(win::GetLastError(), 77u);
    // The blocking file itself is never written to.
    EXPECT_EQ(ReadFile(home_.Root() + "/blocked"), "x");
}

TEST_F(Logger, LongMessageIsCutAt511) {
    std::wstring message(600, L'x');
    // The message is cut to 511 characters both as an %ls argument and when it is the format
    // itself.
    LogInfo(GetLogger(L"Long"), L"%ls", message.c_str());
    LogInfo(GetLogger(L"Long"), message.c_str());
    std::vector<std::wstring> lines = Lines(LogFile("Long"));
    ASSERT_EQ(lines.size(), 2u);
    for (const std::wstring& line : lines) {
        // 30 is the 19-character stamp plus " [ INFO] - " (11 characters).
        EXPECT_EQ(line.substr(30), std::wstring(511, L'x'));
    }
}

// Writers in threads and processes; each message names its writer and number.
void WriteMany(const wchar_t* name, const std::wstring& writer, int count, int padding) {
    CLogger* logger = GetLogger(name);
    // The dots set each line's length, and so how quickly the file reaches the rotation bound.
    std::wstring pad(static_cast<std::size_t>(padding), L'.');
    for (int i = 0; i < count; ++i) {
        LogInfo(logger, L"%ls %d %ls", writer.c_str(), i, pad.c_str());
    }
}

std::vector<pid_t> StartProcesses(const wchar_t* name, int processes, int count, int padding) {
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        // The child's loggers live in its own address space, so only the lock on the file keeps
        // its lines apart from the other writers'.
        pid_t child = fork();
        if (child == 0) {
            WriteMany(name, L"process" + std::to_wstring(p), count, padding);
            // _exit skips the test framework's and static objects' teardown in the child, so only
            // the parent reports results.
            _exit(0);
        }
        children.push_back(child);
    }
    return children;
}

void RunThreads(const wchar_t* name, int threads, int count, int padding) {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back(WriteMany, name, L"thread" + std::to_wstring(t), count, padding);
    }
    for (std::thread& thread : running) {
        thread.join();
    }
}

void WaitFor(const std::vector<pid_t>& children) {
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// Every line well formed and every message there exactly once.
void ExpectEveryLineOnce(const std::vector<std::wstring>& lines, int writers, int count,
                         int padding) {
    // Group 1 is the writer and number, for example "thread3 17", which is unique across all
    // writers.
    std::wregex form(LR"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[ INFO\] - (\w+ \d+) \.*)");
    std::map<std::wstring, int> seen;
    for (const std::wstring& line : lines) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(line, match, form))
            << win::WideToMultiByte(win::CodePage::Utf8, line.substr(0, 80));
        // 30 for stamp and level, then the message, one blank and the padding dots; a line cut
        // short or run into another fails this.
        EXPECT_EQ(line.size(), 30u + match[1].length() + 1 + padding);
        ++seen[match[1]];
    }
    // writers * count distinct messages, 6 * 1500 = 9000 in the shared test.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * count));
    for (const auto& [message, times] : seen) {
        EXPECT_EQ(times, 1) << win::WideToMultiByte(win::CodePage::Utf8, message);
    }
}

TEST_F(Logger, ThreadsAndProcessesLoseNoLine) {
    constexpr int kCount = 1500;
    // The processes start first so that they write while the threads run; 9000 lines of about 55
    // characters come to about 1 MB, below 2 MiB, so no rotation may happen.
    std::vector<pid_t> children = StartProcesses(L"Shared", 2, kCount, 10);
    RunThreads(L"Shared", 4, kCount, 10);
    WaitFor(children);
    ExpectEveryLineOnce(Lines(LogFile("Shared")), 6, kCount, 10);
    EXPECT_FALSE(PathExists(LogFolder() + "/Shared.0.log"));
}

TEST_F(Logger, WritersAgreeOnOneRotation) {
    // About 2.7 MB of lines: exactly one rotation, whoever does it.
    constexpr int kCount = 1000;
    constexpr int kPadding = 200;
    // The 200 dots per line bring the total above 2 MiB but below twice that, so there is one
    // rotation and no second.
    std::vector<pid_t> children = StartProcesses(L"Rotating", 3, kCount, kPadding);
    RunThreads(L"Rotating", 3, kCount, kPadding);
    WaitFor(children);
    std::vector<std::wstring> lines = Lines(LogFolder() + "/Rotating.0.log");
    EXPECT_GT(ReadFile(LogFolder() + "/Rotating.0.log").size(), 2097152u);
    std::vector<std::wstring> current = Lines(LogFile("Rotating"));
    // The rotated and the current lines together must hold each message once: none lost or doubled
    // across the rotation.
    lines.insert(lines.end(), current.begin(), current.end());
    ExpectEveryLineOnce(lines, 6, kCount, kPadding);
}

}  // namespace

// A place flooded with lines writes its first ones, then only now and then;
// a span later it writes in full again, saying how many it left out, so a
// program that runs for days still logs what comes long after a flood. Each
// place counts on its own.
TEST(LineBudgetTest, AFloodedPlaceThinsItsLinesAndRefillsASpanLater) {
    LineBudget budget;
    // A clock 5 hours past steady_clock's epoch, moved only by hand.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(5);
    budget.SetClock([&] { return now; });
    // The addresses of the two statics serve as the keys of two places.
    static const char flooded = 0;
    static const char other = 0;
    std::string note;
    std::vector<uint64_t> written;
    for (uint64_t time = 1; time <= 1500; ++time) {
        if (budget.Take(&flooded, note)) {
            written.push_back(time);
            if (time == 1000) {
                EXPECT_EQ(note, " (the 1000th time; only some are logged)");
            }
        }
    }
    // After the first 10 lines, only the 100th and the 1000th of the 1500 calls pass.
    EXPECT_EQ(written, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 1000}));
    EXPECT_TRUE(budget.Take(&other, note));
    // The other place has a count of its own, so its first line passes with an empty note.
    EXPECT_EQ(note, "");

    // One second short of kSpan the place is still thinned.
    now += LineBudget::kSpan - std::chrono::seconds(1);
    EXPECT_FALSE(budget.Take(&flooded, note));
    now += std::chrono::seconds(1);
    ASSERT_TRUE(budget.Take(&flooded, note));
    // 501 counts the 500 calls after the 1000th plus the refused one above: the count runs from
    // the last line written.
    EXPECT_EQ(note, " (501 such lines before this one were not logged)");
    ASSERT_TRUE(budget.Take(&flooded, note));
    // Once refilled, the next line carries no note.
    EXPECT_EQ(note, "");
}

/*
 * Tests the program launchers on a POSIX host. Arguments reach the program as separate strings,
 * with no shell between. An ended child is reaped. Missing and relative program names fail with
 * different last-error codes. The PATH search keeps only absolute folders and runnable files.
 * RunProgramToEnd returns the exit code, or -1 when there is none. OpenWithDesktop hands its
 * target to the xdg-open found on PATH. A child started without waiting is awaited by polling a
 * file it writes.
 */
#include "platform/win/spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/win/files.h"
#include "platform/win/process.h"
#include "tests/support/test_home.h"

namespace {

// True when any entry of the process list carries pid; used to tell whether a child has left the
// process table.
bool ProcessListed(win::DWORD pid) {
    std::vector<win::ProcessEntry> list;
    win::GetProcessList(&list);
    for (const win::ProcessEntry& entry : list) {
        if (entry.pid == pid) {
            return true;
        }
    }
    return false;
}

TEST(StartProgram, ArgumentsArriveAsTheyAre) {
    mirel::test::TestHome home;
    const std::string out = home.Root() + "/out.txt";
    // Quotes, blanks and a semicolon reach the program untouched: no shell.
    win::DWORD pid = 0;
    // In the sh -c script, $0 is the output file and "$@" the remaining arguments, each printed
    // followed by '|'. If "a b" were split, it would show as "a|b|" instead of "a b|".
    ASSERT_TRUE(win::StartProgram(L"/bin/sh",
                                  {L"-c", L"printf '%s|' \"$@\" > \"$0\"", win::FromSystemPath(out),
                                   L"a b", L"\"q\";x", L"中文"},
                                  &pid));
    EXPECT_GT(pid, 0u);
    // StartProgram does not wait, so this polls for up to 200 × 10 ms = 2 s until the child has
    // written the file.
    for (int i = 0; i < 200 && mirel::test::ReadFile(out).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(mirel::test::ReadFile(out), "a b|\"q\";x|中文|");
}

TEST(StartProgram, AnEndedChildIsReaped) {
    win::DWORD pid = 0;
    ASSERT_TRUE(win::StartProgram(L"/bin/true", {}, &pid));
    bool gone = false;
    // A child that is never reaped stays a zombie and keeps appearing in the list; this waits up
    // to 300 × 10 ms = 3 s for it to go.
    for (int i = 0; i < 300 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = !ProcessListed(pid);
    }
    EXPECT_TRUE(gone) << "the child stayed as a zombie";
}

TEST(StartProgram, MissingAndRelativeProgramsFail) {
    EXPECT_FALSE(win::StartProgram(L"/no/such/program", {}));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    // A name with no folder fails with ERROR_INVALID_PARAMETER, unlike the missing absolute path's
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(win::StartProgram(L"Update", {}));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

TEST(FindProgramOnPath, TakesTheFirstExecutableFileOfTheAbsoluteFolders) {
    mirel::test::TestHome home;
    const std::string root = home.Root();
    for (const char* folder : {"/rel", "/first", "/dir/tool", "/second"}) {
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(root + folder)));
    }
    for (const char* tool : {"/rel/tool", "/first/tool", "/second/tool"}) {
        mirel::test::WriteFile(root + tool, "#!/bin/sh\n");
    }
    // first/tool is left without chmod, so the search must pass it over as not runnable.
    chmod((root + "/rel/tool").c_str(), 0755);
    chmod((root + "/second/tool").c_str(), 0755);
    const char* saved = getenv("PATH");
    const std::string kept = saved ? saved : "";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // From root, the relative entry "rel" would resolve to an executable rel/tool. The expected
    // result therefore shows that relative folders are skipped, not merely missing.
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Passed over: a relative folder, a file that cannot be run, a folder
    // named like the tool, an empty entry.
    setenv("PATH", ("rel:" + root + "/first:" + root + "/dir::" + root + "/second").c_str(), 1);
    // The search skips rel as relative, first/tool as not runnable, dir/tool as a folder and the
    // empty entry, and takes second/tool.
    EXPECT_EQ(win::FindProgramOnPath(L"tool"), win::FromSystemPath(root + "/second/tool"));
    EXPECT_EQ(win::FindProgramOnPath(L"missing"), L"");
    // PATH and the working folder are restored, so later tests see them unchanged.
    setenv("PATH", kept.c_str(), 1);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(RunProgramToEnd, AnswersTheExitCodeAndDiscardsTheOutput) {
    // -1 stands for a child killed by a signal, for a program that cannot start and for the
    // relative name "sh". Output on stdout and stderr must not change the result.
    struct Case {
        const wchar_t* program;
        std::vector<std::wstring> arguments;
        int code;
    } cases[] = {
        {L"/bin/sh", {L"-c", L"echo chatter; echo more >&2; exit 0"}, 0},
        {L"/bin/sh", {L"-c", L"exit 7"}, 7},
        {L"/bin/sh", {L"-c", L"kill -9 $$"}, -1},
        {L"/nonexistent/tool", {}, -1},
        {L"sh", {L"-c", L"exit 0"}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::RunProgramToEnd(c.program, c.arguments), c.code)
            << win::ToSystemPath(c.program) << " " << c.arguments.size();
    }
}

TEST(OpenWithDesktop, TheTargetIsTheOpenersOneArgument) {
    mirel::test::TestHome home;
    const std::string bin = home.Root() + "/bin";
    const std::string notes = home.Root() + "/notes.txt";
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(bin)));
    // The fake opener writes the argument count and then each argument. "1|" proves the whole
    // target arrived as one argument, with the blank, ';' and $(x) left uninterpreted.
    mirel::test::WriteFile(bin + "/xdg-open",
                           "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + notes + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* saved = getenv("PATH");
    const std::string kept = saved ? saved : "";

    setenv("PATH", bin.c_str(), 1);
    EXPECT_TRUE(win::OpenWithDesktop(L"/tmp/a b;$(x)/下载"));
    for (int i = 0; i < 200 && mirel::test::ReadFile(notes).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(mirel::test::ReadFile(notes), "1|/tmp/a b;$(x)/下载|");

    // A PATH with no xdg-open in it leaves nothing to run, so the call fails.
    setenv("PATH", (home.Root() + "/nowhere").c_str(), 1);
    EXPECT_FALSE(win::OpenWithDesktop(L"/tmp")) << "no opener";
    setenv("PATH", kept.c_str(), 1);
}

}  // namespace

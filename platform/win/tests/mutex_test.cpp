/*
 * Tests the named mutex emulation across threads and processes. CreateMutexW leaves ERROR_SUCCESS
 * in the last error only for the handle that made the name first; a name lives while any handle to
 * it is open and goes when its holders close or die. Child processes made with fork hold the name
 * or race for it, report through a pipe, and are killed and reaped by the parent. Release rules,
 * refused names and handles not passing to programs started later are covered too.
 */
#include "platform/win/mutex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Creates the mutex and reports whether this handle was the first.
bool CreatedFirst(win::MutexHandle* handle, const wchar_t* name) {
    *handle = win::CreateMutexW(name, true);
    EXPECT_TRUE(handle->IsValid());
    // Any code other than ERROR_SUCCESS counts as a later handle to the existing name.
    return win::GetLastError() == win::ERROR_SUCCESS;
}

// A child process that takes the mutex, tells the parent, and then waits
// until it is killed.
pid_t HoldInChild(const wchar_t* name) {
    // The parent blocks on this pipe until the child has created the mutex, so the parent's next
    // check sees the name held.
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        win::MutexHandle handle = win::CreateMutexW(name, true);
        char byte = handle.IsValid() ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        // The child keeps its handle until the parent kills it.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    close(ready[0]);
    return pid;
}

void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    // Reaping makes sure the child is gone, with its handle, before the next check runs.
    waitpid(pid, &status, 0);
}

TEST(NamedMutex, ExistsWhileAnyHandleIsOpen) {
    win::MutexHandle first;
    ASSERT_TRUE(CreatedFirst(&first, L"MRCATHEDEL"));
    EXPECT_TRUE(first.IsOwned());

    win::MutexHandle second;
    EXPECT_FALSE(CreatedFirst(&second, L"MRCATHEDEL"));
    // Asking for ownership of an existing name does not give it.
    EXPECT_FALSE(second.IsOwned());

    // The creator leaves; the name lives on in the other handle.
    first.Close();
    win::MutexHandle third;
    EXPECT_FALSE(CreatedFirst(&third, L"MRCATHEDEL"));

    second.Close();
    third.Close();
    win::MutexHandle again;
    // Once every handle is closed, the name is new again.
    EXPECT_TRUE(CreatedFirst(&again, L"MRCATHEDEL"));
}

TEST(NamedMutex, NamesAreSeparateAndCaseSensitive) {
    win::MutexHandle a;
    win::MutexHandle b;
    win::MutexHandle c;
    ASSERT_TRUE(CreatedFirst(&a, L"MIRELDESK"));
    EXPECT_TRUE(CreatedFirst(&b, L"mireldesk"));
    // Names that differ only in characters a file name cannot hold.
    EXPECT_TRUE(CreatedFirst(&c, L"MIRELDESK/"));
    win::MutexHandle d;
    EXPECT_TRUE(CreatedFirst(&d, L"MIRELDESK%2F"));
}

TEST(NamedMutex, AHandleOfAKilledProcessGoesWithIt) {
    pid_t holder = HoldInChild(L"MRCATHEDEL");
    win::MutexHandle handle;
    // Closed at once, so the check after the kill depends only on the child's handle.
    EXPECT_FALSE(CreatedFirst(&handle, L"MRCATHEDEL"));
    handle.Close();

    Kill(holder);
    EXPECT_TRUE(CreatedFirst(&handle, L"MRCATHEDEL"));
}

TEST(NamedMutex, OfManyRacingProcessesExactlyOneIsFirst) {
    constexpr int kProcesses = 12;
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            close(results[0]);
            win::MutexHandle handle = win::CreateMutexW(L"race", false);
            // 'x' for an invalid handle, '1' for the first creator, '0' for a later one.
            char byte = !handle.IsValid() ? 'x' : win::GetLastError() == 0 ? '1' : '0';
            (void)!write(results[1], &byte, 1);
            // Keep the handle until every racer has made its call.
            sleep(2);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(results[1]);
    int first = 0;
    int later = 0;
    char byte;
    // The parent closed its own write end, so the read ends only when every child has written and
    // exited.
    while (read(results[0], &byte, 1) == 1) {
        first += byte == '1';
        later += byte == '0';
    }
    close(results[0]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    EXPECT_EQ(first, 1);
    // Exactly one racer is first and all the others are later, so none failed.
    EXPECT_EQ(later, kProcesses - 1);
}

TEST(NamedMutex, ReleaseNeedsOwnership) {
    win::MutexHandle owner = win::CreateMutexW(L"owned", true);
    win::MutexHandle other = win::CreateMutexW(L"owned", true);
    EXPECT_TRUE(win::ReleaseMutex(owner));
    EXPECT_FALSE(owner.IsOwned());
    // A released mutex cannot be released again, and a handle that never owned it gets
    // ERROR_NOT_OWNER too.
    EXPECT_FALSE(win::ReleaseMutex(owner));
    EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_OWNER);
    EXPECT_FALSE(win::ReleaseMutex(other));
    EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_OWNER);
    win::MutexHandle closed;
    EXPECT_FALSE(win::ReleaseMutex(closed));
    // A default handle gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

TEST(NamedMutex, BadNamesAreRefused) {
    // An empty name and a "Global\\" prefix give ERROR_INVALID_NAME; a null name is refused too,
    // and 300 characters give ERROR_FILENAME_EXCED_RANGE.
    for (const wchar_t* name : {L"", L"Global\\MIRELDESK"}) {
        win::MutexHandle handle = win::CreateMutexW(name, true);
        EXPECT_FALSE(handle.IsValid()) << name;
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_NAME) << name;
    }
    EXPECT_FALSE(win::CreateMutexW(nullptr, true).IsValid());
    std::wstring long_name(300, L'x');
    EXPECT_FALSE(win::CreateMutexW(long_name.c_str(), true).IsValid());
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILENAME_EXCED_RANGE);
}

TEST(NamedMutex, ProgramsStartedLaterDoNotInheritTheHandle) {
    win::MutexHandle handle = win::CreateMutexW(L"inherit", true);
    ASSERT_TRUE(handle.IsValid());
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Gives the child time to exec sleep while the parent's handle is still open.
    usleep(100 * 1000);
    handle.Close();
    win::MutexHandle again = win::CreateMutexW(L"inherit", true);
    // The name is free again, so the running sleep holds no copy of the handle.
    EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
    Kill(pid);
}

}  // namespace

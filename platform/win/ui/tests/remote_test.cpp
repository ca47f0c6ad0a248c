// Windows of another of our processes: found by class and title, and reached
// with sent, posted and copied data.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

using namespace win;

// Present in the sanitizer build only: where a peer writes what it finds.
extern "C" void __sanitizer_set_report_path(const char* path) __attribute__((weak));

namespace {

constexpr UINT kTriple = WM_USER + 10;
constexpr UINT kRemember = WM_USER + 11;
constexpr UINT kRecall = WM_USER + 12;

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    static WPARAM remembered = 0;
    static std::string copied;
    switch (msg) {
        case kTriple:
            return static_cast<LRESULT>(wp * 3);
        case kRemember:
            remembered = wp;
            return 0;
        case kRecall:
            return static_cast<LRESULT>(remembered);
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
            copied.assign(static_cast<const char*>(cds->lpData), cds->cbData);
            return copied == "hello" && cds->dwData == 77 ? 1 : 2;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

class RemoteWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of this test alone, so parallel tests never meet.
        std::string base = std::string(getenv("TMPDIR")) + "/run.XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        chmod(base.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        folder_ = base;
    }
    void TearDown() override {
        if (peer_ > 0) {
            kill(peer_, SIGTERM);
            waitpid(peer_, nullptr, 0);
        }
    }

    // Starts the peer process before this process has any thread. A peer
    // that `exits` leaves by exit(), as a program does, so that its static
    // objects go while its server may still be answering; a sanitizer's
    // report of it goes to a file of its own in the runtime folder.
    void StartPeer(bool exits = false) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        peer_ = fork();
        ASSERT_GE(peer_, 0);
        if (peer_ == 0) {
            close(ready[0]);
            InitUi(UiMode::Headless);
            WNDCLASSW wc;
            wc.lpfnWndProc = PeerProc;
            wc.lpszClassName = L"MirelPeerClass";
            RegisterClassW(&wc);
            HWND hwnd = CreateWindowExW(0, L"MirelPeerClass", L"Peer Title", WS_POPUP | WS_VISIBLE,
                                        5, 6, 70, 80, nullptr, nullptr, nullptr, nullptr);
            char ok = hwnd ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            close(ready[1]);
            if (exits && __sanitizer_set_report_path) {
                __sanitizer_set_report_path((folder_ + "/peer-report").c_str());
            }
            RunMessageLoop();
            if (exits) {
                exit(0);
            }
            _exit(0);
        }
        close(ready[1]);
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        ASSERT_EQ(ok, 'y');
    }

    pid_t peer_ = -1;
    std::string folder_;
};

TEST_F(RemoteWindows, FindSendPostAndCopyDataReachTheOtherProcess) {
    StartPeer();
    ASSERT_TRUE(InitUi(UiMode::Headless));
    EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
    HWND peer = FindWindowW(L"MirelPeerClass", nullptr);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(FindWindowW(L"MirelPeerClass", L"Peer Title"), peer);
    EXPECT_EQ(FindWindowW(L"MirelPeerClass", L"Other"), nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(peer, &pid);
    EXPECT_EQ(static_cast<pid_t>(pid), peer_);
    EXPECT_TRUE(IsWindow(peer));
    EXPECT_EQ(GetWindowTextString(peer), L"Peer Title");
    // Asked of one process: only that process's windows answer.
    EXPECT_EQ(remote::FindWindowOf(static_cast<std::uint32_t>(peer_), L"MirelPeerClass", nullptr),
              peer);
    EXPECT_EQ(remote::FindWindowOf(static_cast<std::uint32_t>(peer_), L"NoSuchClass", nullptr),
              nullptr);
    EXPECT_EQ(
        remote::FindWindowOf(static_cast<std::uint32_t>(peer_) + 1, L"MirelPeerClass", nullptr),
        nullptr);

    EXPECT_EQ(SendMessageW(peer, kTriple, 14, 0), 42);
    EXPECT_TRUE(PostMessageW(peer, kRemember, 99, 0));
    // A send after a post is answered after it, as both run on one loop.
    EXPECT_EQ(SendMessageW(peer, kRecall, 0, 0), 99);

    char text[] = "hello";
    COPYDATASTRUCT cds;
    cds.dwData = 77;
    cds.cbData = 5;
    cds.lpData = text;
    EXPECT_EQ(SendMessageW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    EXPECT_FALSE(PostMessageW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));

    RECT r;
    ASSERT_TRUE(GetWindowRect(peer, &r));
    EXPECT_EQ(r.left, 5);
    ShowWindow(peer, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(peer));
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(peer, &wp));
    wp.showCmd = SW_RESTORE;
    EXPECT_TRUE(SetWindowPlacement(peer, &wp));
    EXPECT_FALSE(IsIconic(peer));
    EXPECT_TRUE(SetForegroundWindow(peer));

    // Closing the peer's window ends its loop and its process.
    PostMessageW(peer, WM_CLOSE, 0, 0);
    int status = 0;
    ASSERT_EQ(waitpid(peer_, &status, 0), peer_);
    peer_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(SendMessageW(peer, kTriple, 1, 0), 0);
    EXPECT_EQ(FindWindowW(L"MirelPeerClass", nullptr), nullptr);
}

// A burst of requests from several threads while the peer closes its
// window and exits: requests that come once it has begun to exit are
// refused, never answered from its window tables or task queues while they
// go with its static objects.
TEST_F(RemoteWindows, APeerThatExitsWhileAskedAnswersNoMore) {
    for (int round = 0; round < 10; ++round) {
        StartPeer(true);
        ASSERT_TRUE(InitUi(UiMode::Headless));
        HWND peer = FindWindowW(L"MirelPeerClass", nullptr);
        ASSERT_NE(peer, nullptr);
        std::atomic<bool> stop{false};
        std::vector<std::thread> askers;
        for (int i = 0; i < 4; ++i) {
            askers.emplace_back([&stop, peer] {
                while (!stop) {
                    IsWindow(peer);
                    SendMessageW(peer, kTriple, 1, 0);
                    PostMessageW(peer, kRemember, 1, 0);
                    FindWindowW(L"MirelPeerClass", nullptr);
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageW(peer, WM_CLOSE, 0, 0);
        int status = 0;
        const pid_t ended = waitpid(peer_, &status, 0);
        stop = true;
        for (std::thread& asker : askers) {
            asker.join();
        }
        ASSERT_EQ(ended, peer_);
        peer_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        EXPECT_FALSE(IsWindow(peer));
    }
    DIR* folder = opendir(folder_.c_str());
    ASSERT_NE(folder, nullptr);
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.rfind("peer-report", 0) != 0) {
            continue;
        }
        // A peer forked from a process with threads of its own (tests run
        // in one process) may also note that the leak checker could not
        // stop them: only a report of an error counts.
        std::ifstream file(folder_ + "/" + name);
        const std::string report{std::istreambuf_iterator<char>(file), {}};
        if (report.find("ERROR:") != std::string::npos ||
            report.find("runtime error") != std::string::npos) {
            ADD_FAILURE() << report;
        }
    }
    closedir(folder);
}

// The process's number is kept once read: a peer forked after this process
// read it still names its windows with its own number, and each process
// tells its windows from the other's.
TEST_F(RemoteWindows, APeerForkedAfterALookUpNamesItsWindowsItsOwn) {
    // A look-up of a handle of this process reads the number, and starts no
    // thread before the fork.
    const HWND none_of_ours =
        reinterpret_cast<HWND>((static_cast<std::uintptr_t>(getpid()) << 32) | 0xFFFFFu);
    ASSERT_FALSE(IsWindow(none_of_ours));

    StartPeer();
    ASSERT_TRUE(InitUi(UiMode::Headless));
    HWND peer = FindWindowW(L"MirelPeerClass", nullptr);
    ASSERT_NE(peer, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(peer, &pid);
    EXPECT_EQ(static_cast<pid_t>(pid), peer_);
    EXPECT_EQ(SendMessageW(peer, kTriple, 5, 0), 15);

    WNDCLASSW wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"MirelOwnClass";
    RegisterClassW(&wc);
    HWND own = CreateWindowExW(0, L"MirelOwnClass", L"Own", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    DWORD own_pid = 0;
    GetWindowThreadProcessId(own, &own_pid);
    EXPECT_EQ(static_cast<pid_t>(own_pid), getpid());
    EXPECT_EQ(FindWindowW(L"MirelOwnClass", L"Own"), own);
    DestroyWindow(own);
}

TEST_F(RemoteWindows, AnUnsafeRuntimeFolderIsNotUsed) {
    std::string open_folder = folder_ + "/open";
    mkdir(open_folder.c_str(), 0777);
    chmod(open_folder.c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", open_folder.c_str(), 1);
    std::string chosen = remote::RuntimeFolder();
    EXPECT_NE(chosen.rfind(open_folder, 0), 0u) << chosen;
    struct stat st;
    if (!chosen.empty()) {
        ASSERT_EQ(stat(chosen.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, geteuid());
    }
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    EXPECT_EQ(remote::RuntimeFolder(), folder_ + "/mirel-ui");
}

}  // namespace

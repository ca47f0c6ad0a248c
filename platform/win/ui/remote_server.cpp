// This process's side of the windows' sockets: a thread accepts requests
// from our other processes of this user and runs them on the UI thread.

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/remote_wire.h"
#include "platform/win/ui/window.h"
#include "platform/win/unique_fd.h"

namespace win::remote {

using namespace wire;

namespace {

std::mutex g_server_mutex;
pid_t g_server_pid = 0;  // the process that started the server (not a forked child)
int g_listen_fd = -1;
std::string g_socket_path;

// The requests being answered, and whether the process has begun to exit.
// The answers use the window tables and the task queues, which go with the
// process's static objects at exit while the server's threads run on: from
// the exit on, no request is answered.
std::mutex g_serving_mutex;
int g_serving = 0;
bool g_exiting = false;
// How long the exit waits, 5 ms at a time, for answers under way.
constexpr int kExitWaitSteps = 200;

bool BeginServing() {
    std::lock_guard<std::mutex> lock(g_serving_mutex);
    if (g_exiting) {
        return false;
    }
    ++g_serving;
    return true;
}

void EndServing() {
    std::lock_guard<std::mutex> lock(g_serving_mutex);
    --g_serving;
}

void RemoveSocketAtExit() {
    if (!g_socket_path.empty()) {
        unlink(g_socket_path.c_str());
    }
}

// Registered when the server starts, after the static objects the answers
// use were made, so it runs before they go. Answers under way that wait for
// the UI thread end as failures; the others are short and are waited for.
void StopServingAtExit() {
    {
        std::lock_guard<std::mutex> lock(g_server_mutex);
        if (g_server_pid != getpid()) {
            return;  // a forked child: its parent's threads are not here
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_serving_mutex);
        g_exiting = true;
    }
    ClosePeerTasks();
    for (int step = 0; step < kExitWaitSteps; ++step) {
        {
            std::lock_guard<std::mutex> lock(g_serving_mutex);
            if (g_serving == 0) {
                break;
            }
        }
        usleep(5000);
    }
    RemoveSocketAtExit();
}

// Each helper answers false when the request does not read whole, names
// no window of this process or is left unrun at the exit; the peer then
// hears a failure.
bool ServeFind(Reader& in, Writer& out) {
    bool has_class = in.U8() != 0;
    std::wstring cls = in.Text();
    bool has_title = in.U8() != 0;
    std::wstring title = in.Text();
    if (!in.ok()) {
        return false;
    }
    HWND found = detail::FindLocalLocked(has_class ? &cls : nullptr, has_title ? &title : nullptr);
    out.U64(reinterpret_cast<std::uintptr_t>(found));
    return true;
}

bool ServeMessage(std::uint32_t op, Reader& in, Writer& out) {
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.U64()));
    UINT msg = in.U32();
    WPARAM wparam = static_cast<WPARAM>(in.U64());
    LPARAM lparam = static_cast<LPARAM>(in.I64());
    bool has_data = in.U8() != 0;
    ULONG_PTR dw_data = static_cast<ULONG_PTR>(in.U64());
    std::vector<char> data = in.Bytes();
    if (!in.ok() || !detail::IsLocal(hwnd)) {
        return false;
    }
    LRESULT result = 0;
    if (op == kPost) {
        result = win::PostMessageW(hwnd, msg, wparam, lparam);
    } else if (!RunForPeer([&] {
                   if (!has_data) {
                       result = detail::Dispatch(hwnd, msg, wparam, lparam);
                       return;
                   }
                   COPYDATASTRUCT cds;
                   cds.dwData = dw_data;
                   cds.cbData = static_cast<DWORD>(data.size());
                   cds.lpData = data.empty() ? nullptr : data.data();
                   result = detail::Dispatch(hwnd, msg, wparam, reinterpret_cast<LPARAM>(&cds));
               })) {
        return false;
    }
    out.I64(result);
    return true;
}

// The window operations, run on the window's thread: false for an
// operation this server does not know.
bool RunWindowOperation(std::uint32_t op, HWND hwnd, std::int32_t arg,
                        const WINDOWPLACEMENT& placement, Writer& out) {
    switch (op) {
        case kState:
            out.U8(win::IsWindow(hwnd) ? 1 : 0);
            out.U8(win::IsWindowVisible(hwnd) ? 1 : 0);
            out.U8(win::IsIconic(hwnd) ? 1 : 0);
            out.U8(win::IsZoomed(hwnd) ? 1 : 0);
            return true;
        case kShow:
            out.I64(win::ShowWindow(hwnd, arg));
            return true;
        case kForeground:
            out.I64(win::SetForegroundWindow(hwnd));
            return true;
        case kGetPlacement: {
            WINDOWPLACEMENT p;
            bool got = win::GetWindowPlacement(hwnd, &p);
            out.U8(got ? 1 : 0);
            out.U32(p.showCmd);
            out.Rect(p.rcNormalPosition);
            return true;
        }
        case kSetPlacement:
            out.I64(win::SetWindowPlacement(hwnd, &placement));
            return true;
        case kGetRect: {
            RECT r;
            bool got = win::GetWindowRect(hwnd, &r);
            out.U8(got ? 1 : 0);
            out.Rect(r);
            return true;
        }
        case kGetText:
            out.Text(win::GetWindowTextString(hwnd));
            return true;
        case kGetClass:
            out.Text(win::GetClassNameString(hwnd));
            return true;
        default:
            return false;
    }
}

// False (and nothing run) for a request that does not read whole or is left
// unrun at the exit; an unknown operation is run as nothing and reported
// through `ok`.
bool ServeWindowOperation(std::uint32_t op, Reader& in, Writer& out, bool* ok) {
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.U64()));
    if (!in.ok() || !detail::IsLocal(hwnd)) {
        return false;
    }
    std::int32_t arg = 0;
    WINDOWPLACEMENT placement;
    if (op == kShow) {
        arg = static_cast<std::int32_t>(in.U32());
    } else if (op == kSetPlacement) {
        placement.showCmd = in.U32();
        placement.rcNormalPosition = in.Rect();
    }
    if (!in.ok()) {
        return false;
    }
    return RunForPeer([&] { *ok = RunWindowOperation(op, hwnd, arg, placement, out); });
}

Writer Serve(std::uint32_t op, Reader& in, bool* ok) {
    Writer out;
    *ok = true;
    bool served = false;
    if (op == kFind) {
        served = ServeFind(in, out);
    } else if (op == kSend || op == kPost) {
        served = ServeMessage(op, in, out);
    } else {
        served = ServeWindowOperation(op, in, out, ok);
    }
    if (!served) {
        *ok = false;
        return Writer();
    }
    return out;
}

void ServeConnection(int fd) {
    UniqueFd conn(fd);
    if (!SameUser(conn.get())) {
        return;  // another user's process: not a peer of ours
    }
    std::uint32_t op = 0;
    std::vector<char> payload;
    if (!ReadFrame(conn.get(), &op, &payload, 5000)) {
        return;
    }
    if (!BeginServing()) {
        return;  // the process is exiting: the peer hears no answer
    }
    Reader in(payload);
    bool ok = false;
    Writer out = Serve(op, in, &ok);
    EndServing();
    WriteFrame(conn.get(), ok ? 0 : 1, out.Data());
}

void ServerLoop(int listen_fd) {
    while (true) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        // One thread per request: a send waits for the window procedure,
        // and a look-up from another process must not wait behind it.
        std::thread(ServeConnection, fd).detach();
    }
}

}  // namespace

void StopServer() {
    std::lock_guard<std::mutex> lock(g_server_mutex);
    if (g_listen_fd >= 0) {
        shutdown(g_listen_fd, SHUT_RDWR);
        close(g_listen_fd);
        g_listen_fd = -1;
    }
    RemoveSocketAtExit();
    g_socket_path.clear();
}

}  // namespace win::remote

namespace win::detail {

void EnsureRemoteServer() {
    using namespace win::remote;
    std::lock_guard<std::mutex> lock(g_server_mutex);
    if (g_server_pid == getpid()) {
        return;
    }
    g_server_pid = getpid();
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return;  // no safe folder: windows stay private to this process
    }
    std::string path = SocketPath(folder, static_cast<std::uint32_t>(getpid()));
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
        return;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return;
    }
    chmod(path.c_str(), 0600);
    g_listen_fd = fd;
    g_socket_path = path;
    std::atexit(StopServingAtExit);
    std::thread(ServerLoop, fd).detach();
}

}  // namespace win::detail

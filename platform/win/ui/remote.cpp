// Calls on windows of our other processes: each one a request to the
// owning process's socket (see remote.h).

#include "platform/win/ui/remote.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/folders.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/remote_wire.h"
#include "platform/win/unique_fd.h"

namespace win::remote {

using namespace wire;

namespace {

// Sends one request to process pid; false when it cannot be reached.
bool Call(std::uint32_t pid, std::uint32_t op, const Writer& request, std::vector<char>* reply) {
    // Without a runtime folder there is no socket to reach, so this fails at once.
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return false;
    }
    std::string path = SocketPath(folder, pid);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
        return false;
    }
    UniqueFd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) {
        return false;
    }
    if (connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // A refused connection to a process that no longer exists means the socket file is stale,
        // so it is removed and later calls skip the connect.
        if (errno == ECONNREFUSED && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            unlink(path.c_str());  // left behind by a process that ended
        }
        return false;
    }
    // The peer must run as the same user before any request is written.
    if (!SameUser(sock.get())) {
        return false;
    }
    std::uint32_t code = 0;
    if (!WriteFrame(sock.get(), op, request.Data()) ||
        !ReadFrame(sock.get(), &code, reply, kReplyTimeoutMs)) {
        return false;
    }
    // A reply with a non-zero code counts as failure even when a body arrived.
    return code == 0;
}

std::uint32_t PidOf(HWND hwnd) {
    return detail::ProcessOf(hwnd);
}

std::vector<std::uint32_t> PeerPids() {
    std::vector<std::uint32_t> pids;
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return pids;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return pids;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The entry must end in ".sock" with at least one character before it.
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) {
            continue;
        }
        char* end = nullptr;
        // The digits must reach exactly to the suffix: "1234.sock" gives 1234, while "12a4.sock"
        // stops at 'a' and is skipped. Zero and this process are also skipped.
        unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (end != name.c_str() + name.size() - 5 || pid == 0 ||
            pid == static_cast<unsigned long>(getpid())) {
            continue;
        }
        pids.push_back(static_cast<std::uint32_t>(pid));
    }
    closedir(dir);
    // Sorted ascending, so FindWindow asks lower process numbers first.
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

std::string RuntimeFolder() {
    return GetPrivateRuntimeFolder("mirel-ui");
}

HWND FindWindow(const wchar_t* class_name, const wchar_t* window_name) {
    for (std::uint32_t pid : PeerPids()) {
        if (HWND hwnd = FindWindowOf(pid, class_name, window_name)) {
            return hwnd;
        }
    }
    return nullptr;
}

HWND FindWindowOf(std::uint32_t pid, const wchar_t* class_name, const wchar_t* window_name) {
    Writer request;
    // Each flag byte tells the peer whether the text that follows stands for a null argument or a
    // real, possibly empty, string.
    request.U8(class_name ? 1 : 0);
    request.Text(class_name ? class_name : L"");
    request.U8(window_name ? 1 : 0);
    request.Text(window_name ? window_name : L"");
    std::vector<char> reply;
    if (!Call(pid, kFind, request, &reply)) {
        return nullptr;
    }
    Reader in(reply);
    // The U64 read comes before ok() is checked, so a short reply is rejected together with the
    // peer check.
    auto found = static_cast<std::uintptr_t>(in.U64());
    HWND hwnd = reinterpret_cast<HWND>(found);
    // A peer answers only with its own windows.
    return in.ok() && found && PidOf(hwnd) == pid ? hwnd : nullptr;
}

namespace {

// A request that names the window; the operation's own fields follow.
Writer RequestFor(HWND hwnd) {
    Writer w;
    w.U64(reinterpret_cast<std::uintptr_t>(hwnd));
    return w;
}

// Asks the process of the window; false when it cannot be reached.
bool Ask(HWND hwnd, std::uint32_t op, const Writer& request, std::vector<char>* reply) {
    // A null handle is not sent anywhere.
    return hwnd && Call(PidOf(hwnd), op, request, reply);
}

// An operation whose reply is the window function's result: true when it
// was reached and answered non-zero.
bool AskFlag(HWND hwnd, std::uint32_t op, const Writer& request) {
    std::vector<char> reply;
    if (!Ask(hwnd, op, request, &reply)) {
        return false;
    }
    Reader in(reply);
    // I64 is read before ok() is tested, so ok() covers that read.
    return in.I64() != 0 && in.ok();
}

// An operation whose reply is a text; empty when there is none.
std::wstring AskText(HWND hwnd, std::uint32_t op) {
    std::vector<char> reply;
    if (!Ask(hwnd, op, RequestFor(hwnd), &reply)) {
        return {};
    }
    Reader in(reply);
    std::wstring text = in.Text();
    return in.ok() ? text : std::wstring();
}

bool SendOrPost(std::uint32_t op, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                LRESULT* result) {
    Writer request = RequestFor(hwnd);
    request.U32(msg);
    request.U64(wparam);
    // A WM_COPYDATA pointer means nothing in another process. Its dwData and the bytes it points
    // to are sent instead, and lparam goes out as 0.
    bool copy_data = msg == WM_COPYDATA && lparam != 0;
    request.I64(copy_data ? 0 : lparam);
    request.U8(copy_data ? 1 : 0);
    if (copy_data) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        request.U64(cds->dwData);
        request.Bytes(cds->lpData, cds->lpData ? cds->cbData : 0);
    } else {
        // Other messages write empty copy-data fields, so every request has the same field layout.
        request.U64(0);
        request.Bytes(nullptr, 0);
    }
    std::vector<char> reply;
    if (!Ask(hwnd, op, request, &reply)) {
        return false;
    }
    Reader in(reply);
    LRESULT value = static_cast<LRESULT>(in.I64());
    if (!in.ok()) {
        return false;
    }
    if (result) {
        *result = value;
    }
    return true;
}

}  // namespace

bool IsWindow(HWND hwnd) {
    return GetState(hwnd).exists;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    SendOrPost(kSend, hwnd, msg, wparam, lparam, &result);
    return result;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COPYDATA) {
        return false;  // its data would outlive the call: it can only be sent
    }
    LRESULT result = 0;
    // A non-zero result means the peer reported the message as posted.
    return SendOrPost(kPost, hwnd, msg, wparam, lparam, &result) && result != 0;
}

State GetState(HWND hwnd) {
    State state;
    std::vector<char> reply;
    if (!Ask(hwnd, kState, RequestFor(hwnd), &reply)) {
        return state;
    }
    Reader in(reply);
    state.exists = in.U8() != 0;
    state.visible = in.U8() != 0;
    state.iconic = in.U8() != 0;
    state.zoomed = in.U8() != 0;
    // A reply cut short is discarded, and a default-constructed State is returned.
    return in.ok() ? state : State();
}

bool ShowWindow(HWND hwnd, int cmd) {
    Writer request = RequestFor(hwnd);
    request.U32(static_cast<std::uint32_t>(cmd));
    return AskFlag(hwnd, kShow, request);
}

bool SetForegroundWindow(HWND hwnd) {
    return AskFlag(hwnd, kForeground, RequestFor(hwnd));
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    std::vector<char> reply;
    if (!Ask(hwnd, kGetPlacement, RequestFor(hwnd), &reply)) {
        return false;
    }
    Reader in(reply);
    bool got = in.U8() != 0;
    UINT show = in.U32();
    RECT normal = in.Rect();
    if (!in.ok() || !got) {
        return false;
    }
    *placement = WINDOWPLACEMENT();
    placement->showCmd = show;
    placement->rcNormalPosition = normal;
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement) {
    Writer request = RequestFor(hwnd);
    // Only showCmd and the normal rect travel; the peer receives no other WINDOWPLACEMENT field.
    request.U32(placement.showCmd);
    request.Rect(placement.rcNormalPosition);
    return AskFlag(hwnd, kSetPlacement, request);
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    std::vector<char> reply;
    if (!Ask(hwnd, kGetRect, RequestFor(hwnd), &reply)) {
        return false;
    }
    Reader in(reply);
    bool got = in.U8() != 0;
    RECT r = in.Rect();
    if (!in.ok() || !got) {
        return false;
    }
    *rect = r;
    return true;
}

std::wstring GetWindowText(HWND hwnd) {
    return AskText(hwnd, kGetText);
}

std::wstring GetClassName(HWND hwnd) {
    return AskText(hwnd, kGetClass);
}

}  // namespace win::remote

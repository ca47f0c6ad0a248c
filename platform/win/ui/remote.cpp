#include "platform/win/ui/remote.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/folders.h"
#include "platform/win/ui/internal.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace win::remote {

namespace {

constexpr std::uint32_t kMagic = 0x4955524D;  // "MRUI"
constexpr std::uint32_t kMaxPayload = 4u << 20;
constexpr int kReplyTimeoutMs = 30000;

enum Op : std::uint32_t {
    kFind = 1,
    kSend = 2,
    kPost = 3,
    kState = 4,
    kShow = 5,
    kForeground = 6,
    kGetPlacement = 7,
    kSetPlacement = 8,
    kGetRect = 9,
    kGetText = 10,
    kGetClass = 11,
};

// ---- encoding ----

class Writer {
public:
    void U8(std::uint8_t v) { Raw(&v, 1); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void U64(std::uint64_t v) { Raw(&v, 8); }
    void I64(std::int64_t v) { Raw(&v, 8); }
    void Text(const std::wstring& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        for (wchar_t c : s) {
            U32(static_cast<std::uint32_t>(c));
        }
    }
    void Bytes(const void* p, std::uint32_t n) {
        U32(n);
        Raw(p, n);
    }
    void Rect(const RECT& r) {
        for (LONG v : {r.left, r.top, r.right, r.bottom}) {
            U32(static_cast<std::uint32_t>(v));
        }
    }
    const std::vector<char>& Data() const { return data_; }

private:
    void Raw(const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        data_.insert(data_.end(), c, c + n);
    }
    std::vector<char> data_;
};

class Reader {
public:
    explicit Reader(const std::vector<char>& data) : data_(data) {}
    bool ok() const { return ok_; }
    std::uint8_t U8() { return Get<std::uint8_t>(); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::uint64_t U64() { return Get<std::uint64_t>(); }
    std::int64_t I64() { return Get<std::int64_t>(); }
    std::wstring Text() {
        std::uint32_t n = U32();
        if (!ok_ || n > (data_.size() - pos_) / 4) {
            ok_ = false;
            return {};
        }
        std::wstring s;
        s.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            s.push_back(static_cast<wchar_t>(U32()));
        }
        return s;
    }
    std::vector<char> Bytes() {
        std::uint32_t n = U32();
        if (!ok_ || n > data_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::vector<char> out(data_.begin() + pos_, data_.begin() + pos_ + n);
        pos_ += n;
        return out;
    }
    RECT Rect() {
        RECT r;
        r.left = static_cast<LONG>(U32());
        r.top = static_cast<LONG>(U32());
        r.right = static_cast<LONG>(U32());
        r.bottom = static_cast<LONG>(U32());
        return r;
    }

private:
    template <typename T>
    T Get() {
        T v{};
        if (!ok_ || data_.size() - pos_ < sizeof(T)) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    const std::vector<char>& data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// ---- sockets ----

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) {
            close(fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool SameUser(int fd) {
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        return false;
    }
    return cred.uid == geteuid();
}

// Waits until fd is ready; on the UI thread, runs sends that arrive from
// other processes meanwhile, so two processes sending to each other do not
// wait on each other.
bool WaitReady(int fd, short events, int timeout_ms);

bool WriteAll(int fd, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        if (!WaitReady(fd, POLLOUT, kReplyTimeoutMs)) {
            return false;
        }
        ssize_t w = send(fd, c, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        c += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, void* p, size_t n, int timeout_ms) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
        if (!WaitReady(fd, POLLIN, timeout_ms)) {
            return false;
        }
        ssize_t r = recv(fd, c, n, 0);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        if (r == 0) {
            return false;
        }
        c += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteFrame(int fd, std::uint32_t code, const std::vector<char>& payload) {
    std::uint32_t header[3] = {kMagic, code, static_cast<std::uint32_t>(payload.size())};
    return WriteAll(fd, header, sizeof(header)) &&
           (payload.empty() || WriteAll(fd, payload.data(), payload.size()));
}

bool ReadFrame(int fd, std::uint32_t* code, std::vector<char>* payload, int timeout_ms) {
    std::uint32_t header[3];
    if (!ReadAll(fd, header, sizeof(header), timeout_ms) || header[0] != kMagic ||
        header[2] > kMaxPayload) {
        return false;
    }
    *code = header[1];
    payload->resize(header[2]);
    return header[2] == 0 || ReadAll(fd, payload->data(), header[2], timeout_ms);
}

// ---- work that arrives for the UI thread ----

std::mutex g_incoming_mutex;
std::deque<std::function<void()>> g_incoming;

void DrainIncoming() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_incoming_mutex);
        batch.swap(g_incoming);
    }
    for (auto& task : batch) {
        task();
    }
}

// Runs task on the UI thread and waits; the task may run from the loop or
// from a UI thread that itself waits for another process.
void RunForPeer(const std::function<void()>& task) {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(g_incoming_mutex);
        g_incoming.push_back([&] {
            task();
            std::lock_guard<std::mutex> l(mutex);
            done = true;
            cv.notify_one();
        });
    }
    PostTask(DrainIncoming);
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
}

bool WaitReady(int fd, short events, int timeout_ms) {
    bool ui = IsUiThread();
    int waited = 0;
    while (true) {
        int slice = ui ? 10 : timeout_ms - waited;
        struct pollfd p {
            fd, events, 0
        };
        int r = poll(&p, 1, std::max(slice, 0));
        if (r > 0) {
            return (p.revents & (events | POLLHUP)) != 0;
        }
        if (r < 0 && errno != EINTR) {
            return false;
        }
        waited += slice;
        if (waited >= timeout_ms) {
            return false;
        }
        if (ui) {
            DrainIncoming();
        }
    }
}

// ---- folder ----

std::string SocketPath(const std::string& folder, std::uint32_t pid) {
    return folder + "/" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---- client ----

// Sends one request to process pid; false when it cannot be reached.
bool Call(std::uint32_t pid, std::uint32_t op, const Writer& request, std::vector<char>* reply) {
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        return false;
    }
    std::string path = SocketPath(folder, pid);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) {
        return false;
    }
    Fd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.fd < 0) {
        return false;
    }
    if (connect(sock.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (errno == ECONNREFUSED && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            unlink(path.c_str());  // left behind by a process that ended
        }
        return false;
    }
    if (!SameUser(sock.fd)) {
        return false;
    }
    std::uint32_t code = 0;
    if (!WriteFrame(sock.fd, op, request.Data()) ||
        !ReadFrame(sock.fd, &code, reply, kReplyTimeoutMs)) {
        return false;
    }
    return code == 0;
}

std::uint32_t PidOf(HWND hwnd) {
    return detail::ProcessOf(hwnd);
}

Writer HandleRequest(HWND hwnd, std::uint32_t op);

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
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) {
            continue;
        }
        char* end = nullptr;
        unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (end != name.c_str() + name.size() - 5 || pid == 0 ||
            pid == static_cast<unsigned long>(getpid())) {
            continue;
        }
        pids.push_back(static_cast<std::uint32_t>(pid));
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// ---- server ----

std::mutex g_server_mutex;
pid_t g_server_pid = 0;  // the process that started the server (not a forked child)
int g_listen_fd = -1;
std::string g_socket_path;

void RemoveSocketAtExit() {
    if (!g_socket_path.empty()) {
        unlink(g_socket_path.c_str());
    }
}

Writer Serve(std::uint32_t op, Reader& in, bool* ok) {
    Writer out;
    *ok = true;
    switch (op) {
        case kFind: {
            bool has_class = in.U8() != 0;
            std::wstring cls = in.Text();
            bool has_title = in.U8() != 0;
            std::wstring title = in.Text();
            if (!in.ok()) {
                break;
            }
            HWND found =
                detail::FindLocalLocked(has_class ? &cls : nullptr, has_title ? &title : nullptr);
            out.U64(reinterpret_cast<std::uintptr_t>(found));
            return out;
        }
        case kSend:
        case kPost: {
            HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.U64()));
            UINT msg = in.U32();
            WPARAM wparam = static_cast<WPARAM>(in.U64());
            LPARAM lparam = static_cast<LPARAM>(in.I64());
            bool has_data = in.U8() != 0;
            ULONG_PTR dw_data = static_cast<ULONG_PTR>(in.U64());
            std::vector<char> data = in.Bytes();
            if (!in.ok() || !detail::IsLocal(hwnd)) {
                break;
            }
            LRESULT result = 0;
            if (op == kPost) {
                result = win::PostMessageW(hwnd, msg, wparam, lparam);
            } else {
                RunForPeer([&] {
                    if (has_data) {
                        COPYDATASTRUCT cds;
                        cds.dwData = dw_data;
                        cds.cbData = static_cast<DWORD>(data.size());
                        cds.lpData = data.empty() ? nullptr : data.data();
                        result =
                            detail::Dispatch(hwnd, msg, wparam, reinterpret_cast<LPARAM>(&cds));
                    } else {
                        result = detail::Dispatch(hwnd, msg, wparam, lparam);
                    }
                });
            }
            out.I64(result);
            return out;
        }
        default: {
            HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.U64()));
            if (!in.ok() || !detail::IsLocal(hwnd)) {
                break;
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
                break;
            }
            RunForPeer([&] {
                switch (op) {
                    case kState:
                        out.U8(win::IsWindow(hwnd) ? 1 : 0);
                        out.U8(win::IsWindowVisible(hwnd) ? 1 : 0);
                        out.U8(win::IsIconic(hwnd) ? 1 : 0);
                        out.U8(win::IsZoomed(hwnd) ? 1 : 0);
                        break;
                    case kShow:
                        out.I64(win::ShowWindow(hwnd, arg));
                        break;
                    case kForeground:
                        out.I64(win::SetForegroundWindow(hwnd));
                        break;
                    case kGetPlacement: {
                        WINDOWPLACEMENT p;
                        bool got = win::GetWindowPlacement(hwnd, &p);
                        out.U8(got ? 1 : 0);
                        out.U32(p.showCmd);
                        out.Rect(p.rcNormalPosition);
                        break;
                    }
                    case kSetPlacement:
                        out.I64(win::SetWindowPlacement(hwnd, &placement));
                        break;
                    case kGetRect: {
                        RECT r;
                        bool got = win::GetWindowRect(hwnd, &r);
                        out.U8(got ? 1 : 0);
                        out.Rect(r);
                        break;
                    }
                    case kGetText:
                        out.Text(win::GetWindowTextString(hwnd));
                        break;
                    case kGetClass:
                        out.Text(win::GetClassNameString(hwnd));
                        break;
                    default:
                        *ok = false;
                        break;
                }
            });
            return out;
        }
    }
    *ok = false;
    return Writer();
}

void ServeConnection(int fd) {
    Fd conn(fd);
    if (!SameUser(conn.fd)) {
        return;  // another user's process: not a peer of ours
    }
    std::uint32_t op = 0;
    std::vector<char> payload;
    if (!ReadFrame(conn.fd, &op, &payload, 5000)) {
        return;
    }
    Reader in(payload);
    bool ok = false;
    Writer out = Serve(op, in, &ok);
    WriteFrame(conn.fd, ok ? 0 : 1, out.Data());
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

std::string RuntimeFolder() {
    return GetPrivateRuntimeFolder("mirel-ui");
}

HWND FindWindow(const wchar_t* class_name, const wchar_t* window_name) {
    Writer request;
    request.U8(class_name ? 1 : 0);
    request.Text(class_name ? class_name : L"");
    request.U8(window_name ? 1 : 0);
    request.Text(window_name ? window_name : L"");
    for (std::uint32_t pid : PeerPids()) {
        std::vector<char> reply;
        if (!Call(pid, kFind, request, &reply)) {
            continue;
        }
        Reader in(reply);
        auto found = static_cast<std::uintptr_t>(in.U64());
        HWND hwnd = reinterpret_cast<HWND>(found);
        // A peer answers only with its own windows.
        if (in.ok() && found && PidOf(hwnd) == pid) {
            return hwnd;
        }
    }
    return nullptr;
}

namespace {

Writer HandleRequest(HWND hwnd, std::uint32_t) {
    Writer w;
    w.U64(reinterpret_cast<std::uintptr_t>(hwnd));
    return w;
}

bool SendOrPost(std::uint32_t op, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                LRESULT* result) {
    Writer request;
    request.U64(reinterpret_cast<std::uintptr_t>(hwnd));
    request.U32(msg);
    request.U64(wparam);
    bool copy_data = msg == WM_COPYDATA && lparam != 0;
    request.I64(copy_data ? 0 : lparam);
    request.U8(copy_data ? 1 : 0);
    if (copy_data) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        request.U64(cds->dwData);
        request.Bytes(cds->lpData, cds->lpData ? cds->cbData : 0);
    } else {
        request.U64(0);
        request.Bytes(nullptr, 0);
    }
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), op, request, &reply)) {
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
    return SendOrPost(kPost, hwnd, msg, wparam, lparam, &result) && result != 0;
}

State GetState(HWND hwnd) {
    State state;
    std::vector<char> reply;
    if (!hwnd || !Call(PidOf(hwnd), kState, HandleRequest(hwnd, kState), &reply)) {
        return state;
    }
    Reader in(reply);
    state.exists = in.U8() != 0;
    state.visible = in.U8() != 0;
    state.iconic = in.U8() != 0;
    state.zoomed = in.U8() != 0;
    return in.ok() ? state : State();
}

bool ShowWindow(HWND hwnd, int cmd) {
    Writer request = HandleRequest(hwnd, kShow);
    request.U32(static_cast<std::uint32_t>(cmd));
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kShow, request, &reply)) {
        return false;
    }
    Reader in(reply);
    return in.I64() != 0 && in.ok();
}

bool SetForegroundWindow(HWND hwnd) {
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kForeground, HandleRequest(hwnd, kForeground), &reply)) {
        return false;
    }
    Reader in(reply);
    return in.I64() != 0 && in.ok();
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kGetPlacement, HandleRequest(hwnd, kGetPlacement), &reply)) {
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
    Writer request = HandleRequest(hwnd, kSetPlacement);
    request.U32(placement.showCmd);
    request.Rect(placement.rcNormalPosition);
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kSetPlacement, request, &reply)) {
        return false;
    }
    Reader in(reply);
    return in.I64() != 0 && in.ok();
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kGetRect, HandleRequest(hwnd, kGetRect), &reply)) {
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
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kGetText, HandleRequest(hwnd, kGetText), &reply)) {
        return {};
    }
    Reader in(reply);
    std::wstring text = in.Text();
    return in.ok() ? text : std::wstring();
}

std::wstring GetClassName(HWND hwnd) {
    std::vector<char> reply;
    if (!Call(PidOf(hwnd), kGetClass, HandleRequest(hwnd, kGetClass), &reply)) {
        return {};
    }
    Reader in(reply);
    std::wstring text = in.Text();
    return in.ok() ? text : std::wstring();
}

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
    std::atexit(RemoveSocketAtExit);
    std::thread(ServerLoop, fd).detach();
}

}  // namespace win::detail

#pragma once

// Inside the window layer: how our processes talk about their windows. One
// request and one reply per connection on a local stream socket, each a frame
// of magic, code and payload; payloads are written and read field by field
// (host byte order: both ends are processes of this machine). Not for users
// of the layer.

#include <sys/un.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/ui/types.h"

namespace win::remote::wire {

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

// True when the peer of a connected socket runs as this user.
bool SameUser(int fd);

bool WriteFrame(int fd, std::uint32_t code, const std::vector<char>& payload);
bool ReadFrame(int fd, std::uint32_t* code, std::vector<char>* payload, int timeout_ms);

// Runs task on the UI thread and waits; the task may run from the loop or
// from a UI thread that itself waits for another process. False, with the
// task not run, once the process has begun to exit (ClosePeerTasks).
bool RunForPeer(const std::function<void()>& task);
// At exit, before the static objects go: the tasks still waiting for the
// UI thread, which runs no more, end as not run, and no task is queued
// from now on.
void ClosePeerTasks();

// The socket of process pid in the runtime folder, and its address (false
// when the path is too long for one).
std::string SocketPath(const std::string& folder, std::uint32_t pid);
bool FillAddress(const std::string& path, sockaddr_un* addr);

}  // namespace win::remote::wire

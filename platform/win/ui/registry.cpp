// The windows of this process: handles that name a process and a window,
// the registry from handles to window records, window classes, and the
// look-ups by class, title and handle that other threads and processes make.

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/ui/internal.h"
#include "platform/win/ui/remote.h"
#include "platform/win/ui/window.h"

namespace win {

namespace detail {

Window::~Window() {
    // The backend is released before the region is destroyed.
    backend.reset();
    if (region) {
        cairo_region_destroy(region);
    }
}

namespace {

struct ClassInfo {
    std::wstring name;
    WNDCLASSW wc;
};

std::mutex g_mutex;  // guards g_windows' structure and titles, g_classes
// The key is the low 32 bits of the handle, and the map owns the window records.
std::map<std::uint32_t, std::unique_ptr<Window>> g_windows;
std::map<std::wstring, ClassInfo> g_classes;
// Counting starts at 1, so no handle of this process has sequence 0.
std::atomic<std::uint32_t> g_next_seq{1};

// This process's number, which every handle carries and every look-up
// compares: read once, since getpid is a system call each time and the
// windows are looked up thousands of times as the program starts. A child of
// fork() reads its own before it goes on.
std::atomic<std::uint32_t> g_own_process{0};

void ReadOwnProcess() {
    g_own_process.store(static_cast<std::uint32_t>(getpid()), std::memory_order_relaxed);
}

std::uint32_t OwnProcess() {
    // This lambda runs once, guarded by the language's static initialization. It reads the process
    // number and registers ReadOwnProcess to run in the child after fork.
    static const bool read = [] {
        ReadOwnProcess();
        pthread_atfork(nullptr, nullptr, ReadOwnProcess);
        return true;
    }();
    (void)read;
    return g_own_process.load(std::memory_order_relaxed);
}

std::uint32_t SeqOf(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFFu);
}

HWND MakeHandle(std::uint32_t seq) {
    // The process number sits in the high half and the sequence in the low half: for example, pid
    // 4242 and sequence 7 give 0x0000109200000007.
    std::uintptr_t value = (static_cast<std::uintptr_t>(OwnProcess()) << 32) | seq;
    return reinterpret_cast<HWND>(value);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Compares character by character after towlower; strings of different lengths never
        // match.
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

HWND NewHandle() {
    // The atomic increment gives concurrent creations distinct sequence numbers.
    return MakeHandle(g_next_seq++);
}

void Register(std::unique_ptr<Window> window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::uint32_t seq = SeqOf(window->hwnd);
    // emplace does not replace an entry that already has this sequence number.
    g_windows.emplace(seq, std::move(window));
}

std::unique_ptr<Window> Unregister(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(SeqOf(hwnd));
    if (it == g_windows.end()) {
        return nullptr;
    }
    // Ownership goes back to the caller, so the Window is destroyed after the lock has been
    // released.
    std::unique_ptr<Window> gone = std::move(it->second);
    g_windows.erase(it);
    return gone;
}

void SetTitle(Window* w, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The title is set under the lock because ReadLocked reads titles from other threads.
    w->title = text ? text : L"";
}

// What other threads read of a window: its title or its class name.
std::wstring ReadLocked(HWND hwnd, std::wstring Window::*field) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(SeqOf(hwnd));
    // An unknown handle yields an empty string.
    return it == g_windows.end() ? std::wstring() : (*it->second).*field;
}

std::uint32_t ProcessOf(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}

bool IsLocal(HWND hwnd) {
    // A null handle is never local, and a handle from another process number is remote.
    return hwnd && ProcessOf(hwnd) == OwnProcess();
}

Window* Find(HWND hwnd) {
    if (!IsLocal(hwnd)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Windows marked destroying are still returned. The pointer refers to the record the map owns,
    // so it is usable only while the window stays registered.
    auto it = g_windows.find(SeqOf(hwnd));
    return it == g_windows.end() ? nullptr : it->second.get();
}

namespace {

// The windows, not being destroyed, whose `link` (parent or owner) is hwnd,
// in creation order.
std::vector<HWND> LinkedTo(HWND Window::*link, HWND hwnd) {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& entry : g_windows) {
        if ((*entry.second).*link == hwnd && !entry.second->destroying) {
            out.push_back(entry.second->hwnd);
        }
    }
    return out;
}

}  // namespace

std::vector<HWND> ChildrenOf(HWND hwnd) {
    return LinkedTo(&Window::parent, hwnd);
}

std::vector<HWND> OwnedBy(HWND hwnd) {
    return LinkedTo(&Window::owner, hwnd);
}

HWND FindLocalLocked(const std::wstring* class_name, const std::wstring* title) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& entry : g_windows) {
        const Window& w = *entry.second;
        // Windows being destroyed, windows not yet fully created and child windows are skipped.
        // The first match in ascending sequence order wins.
        if (w.destroying || !w.created || w.parent) {
            continue;
        }
        if (class_name && !SameText(*class_name, w.class_name)) {
            continue;
        }
        if (title && !SameText(*title, w.title)) {
            continue;
        }
        return w.hwnd;
    }
    return nullptr;
}

bool ExistsLocked(HWND hwnd) {
    if (!IsLocal(hwnd)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(SeqOf(hwnd));
    // A window being destroyed counts as gone.
    return it != g_windows.end() && !it->second->destroying;
}

HWND GetAncestorTop(HWND hwnd) {
    HWND current = hwnd;
    // The walk is capped at 64 steps, so a loop in the parent chain still ends, returning the
    // handle reached last.
    for (int guard = 0; guard < 64; ++guard) {
        Window* w = Find(current);
        if (!w || !w->parent) {
            return current;
        }
        current = w->parent;
    }
    return current;
}

}  // namespace detail

namespace {

int CopyOut(const std::wstring& text, wchar_t* buffer, int max_count) {
    if (!buffer || max_count <= 0) {
        return 0;
    }
    // The text is cut to max_count minus 1 characters and always terminated: "Hello" with
    // max_count 4 writes "Hel" and returns 3.
    int n = std::min(static_cast<int>(text.size()), max_count - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = L'\0';
    return n;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // A null or empty class name is rejected.
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    detail::ClassInfo info{wc->lpszClassName, *wc};
    // The stored copy drops the caller's pointer. GetClassInfoW hands out a pointer into the map's
    // own copy of the name instead.
    info.wc.lpszClassName = nullptr;
    auto [it, inserted] = detail::g_classes.emplace(info.name, info);
    if (!inserted) {
        return 0;  // as Windows: a class name is registered once
    }
    // The atom is the number of classes after insertion, so the third class registered gets 3.
    return static_cast<ATOM>(detail::g_classes.size());
}

bool GetClassInfoW(HINSTANCE, const wchar_t* class_name, WNDCLASSW* wc) {
    if (!class_name) {
        return false;
    }
    std::lock_guard<std::mutex> lock(detail::g_mutex);
    auto it = detail::g_classes.find(class_name);
    if (it == detail::g_classes.end()) {
        return false;
    }
    if (wc) {
        *wc = it->second.wc;
        // The pointer refers to the string held in g_classes, not to the caller's memory.
        wc->lpszClassName = it->second.name.c_str();
    }
    return true;
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd) {
        return FALSE;
    }
    if (!detail::IsLocal(hwnd)) {
        return remote::IsWindow(hwnd) ? TRUE : FALSE;
    }
    return detail::ExistsLocked(hwnd) ? TRUE : FALSE;
}

HWND FindLocalWindow(const wchar_t* class_name, const wchar_t* window_name) {
    std::wstring cls = class_name ? class_name : L"";
    std::wstring title = window_name ? window_name : L"";
    // Null and empty arguments are kept apart: null matches any value, while an empty string
    // matches only an empty one.
    return detail::FindLocalLocked(class_name ? &cls : nullptr, window_name ? &title : nullptr);
}

HWND FindWindowW(const wchar_t* class_name, const wchar_t* window_name) {
    // This process's windows are searched first, then the peer processes.
    if (HWND local = FindLocalWindow(class_name, window_name)) {
        return local;
    }
    return remote::FindWindow(class_name, window_name);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    if (!IsWindow(hwnd)) {
        return 0;
    }
    // The process number is taken from the handle's high half, and the same value is both returned
    // and stored.
    DWORD pid = detail::ProcessOf(hwnd);
    if (process_id) {
        *process_id = pid;
    }
    return pid;
}

std::wstring GetWindowTextString(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetWindowText(hwnd);
    }
    return detail::ReadLocked(hwnd, &detail::Window::title);
}

int GetWindowTextW(HWND hwnd, wchar_t* buffer, int max_count) {
    return CopyOut(GetWindowTextString(hwnd), buffer, max_count);
}

std::wstring GetClassNameString(HWND hwnd) {
    if (!detail::IsLocal(hwnd)) {
        return remote::GetClassName(hwnd);
    }
    return detail::ReadLocked(hwnd, &detail::Window::class_name);
}

int GetClassNameW(HWND hwnd, wchar_t* buffer, int max_count) {
    return CopyOut(GetClassNameString(hwnd), buffer, max_count);
}

}  // namespace win

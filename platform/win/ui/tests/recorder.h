/*
 * Defines a window class whose procedure appends every message to a process-wide log, then lets
 * the test's current handler answer it and otherwise falls back to DefWindowProcW. MakeWindow
 * registers the class on first use and creates windows of it, and Count and Sequence read the log
 * back for one handle. The log and the handler are statics that outlive each test, so fixtures
 * clear them in SetUp.
 */
#pragma once

// A window class for the tests: records every message and lets a test answer
// chosen messages itself.

#include <functional>
#include <map>
#include <vector>

#include "platform/win/ui/window.h"

namespace wintest {

// The handle is kept as an integer, so records still match by value after the window is destroyed.
struct Msg {
    win::UINT_PTR hwnd;
    win::UINT msg;
    win::WPARAM wparam;
    win::LPARAM lparam;
};

using Handler = std::function<bool(win::HWND, win::UINT, win::WPARAM, win::LPARAM, win::LRESULT*)>;

inline std::vector<Msg>& Log() {
    static std::vector<Msg> log;
    return log;
}

inline Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

inline win::LRESULT RecorderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    Log().push_back(Msg{reinterpret_cast<win::UINT_PTR>(hwnd), msg, wp, lp});
    win::LRESULT result = 0;
    // A handler that returns true supplies the result through its pointer; a false return or no
    // handler means default handling.
    if (CurrentHandler() && CurrentHandler()(hwnd, msg, wp, lp, &result)) {
        return result;
    }
    return win::DefWindowProcW(hwnd, msg, wp, lp);
}

inline const wchar_t* RecorderClass() {
    // Registers once per process; later calls only return the name.
    static bool registered = false;
    if (!registered) {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = L"RecorderWnd";
        win::RegisterClassW(&wc);
        registered = true;
    }
    return L"RecorderWnd";
}

inline int Count(win::HWND hwnd, win::UINT msg) {
    int n = 0;
    for (const Msg& m : Log()) {
        if (m.hwnd == reinterpret_cast<win::UINT_PTR>(hwnd) && m.msg == msg) {
            ++n;
        }
    }
    return n;
}

// Gives the message codes for one handle, in arrival order.
inline std::vector<win::UINT> Sequence(win::HWND hwnd) {
    std::vector<win::UINT> out;
    for (const Msg& m : Log()) {
        if (m.hwnd == reinterpret_cast<win::UINT_PTR>(hwnd)) {
            out.push_back(m.msg);
        }
    }
    return out;
}

// Every window starts at (10, 20); width and height default to 200 by 100.
inline win::HWND MakeWindow(const wchar_t* title, win::DWORD style = win::WS_POPUP,
                            win::HWND parent = nullptr, int w = 200, int h = 100) {
    return win::CreateWindowExW(0, RecorderClass(), title, style, 10, 20, w, h, parent, nullptr,
                                nullptr, nullptr);
}

}  // namespace wintest

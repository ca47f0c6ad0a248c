#pragma once

// Drives skinned windows in tests as a person would: a plain window to own
// them, a paint that lays a window out, and a click on a control made of
// the mouse's messages at the control's centre.

#include <deque>
#include <functional>
#include <utility>

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/window.h"

namespace window_test {

class OwnerWindow : public DuiLib::WindowImplBase {
protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override {
        return L"<Window size=\"980,640\"><VerticalLayout bkcolor=\"#FFF0F0F0\"/></Window>";
    }
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"TestOwnerWnd"; }
};

inline void Settle(DuiLib::HWND hwnd) {
    win::PumpMessages(0);
    win::RenderWindowToSurface(hwnd);
    win::PumpMessages(0);
}

inline void ClickControl(DuiLib::HWND hwnd, DuiLib::CControlUI* control) {
    if (!control) {
        return;
    }
    Settle(hwnd);
    // Settling runs the window's messages, which may have closed it and
    // freed the control with it.
    if (!win::IsWindow(hwnd)) {
        return;
    }
    const DuiLib::RECT& r = control->GetPos();
    DuiLib::LPARAM at = win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
}

// Answers modal windows as a person would, once each shows: the front answer
// acts when a visible window of its class exists. A timer looks, so the
// modal loop that shows the window runs freely in between. One at a time.
class ModalAnswers {
public:
    ModalAnswers() { current() = this; }
    ~ModalAnswers() {
        if (timer_) {
            win::KillTimer(nullptr, timer_);
        }
        current() = nullptr;
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    void WhenShows(const wchar_t* window_class, std::function<void(DuiLib::HWND)> act) {
        answers_.push_back({window_class, std::move(act)});
        if (!timer_) {
            timer_ = win::SetTimer(nullptr, 0, 10, &Look);
        }
    }
    bool Empty() const { return answers_.empty(); }
    void Clear() { answers_.clear(); }

    // The skinned window of a window handle (null for another window).
    static DuiLib::WindowImplBase* DialogOf(DuiLib::HWND hwnd) {
        auto* window =
            reinterpret_cast<DuiLib::CWindowWnd*>(win::GetWindowLongPtrW(hwnd, win::GWLP_USERDATA));
        return dynamic_cast<DuiLib::WindowImplBase*>(window);
    }

private:
    struct Answer {
        const wchar_t* window_class;
        std::function<void(DuiLib::HWND)> act;
    };
    static ModalAnswers*& current() {
        static ModalAnswers* answers = nullptr;
        return answers;
    }
    static void Look(DuiLib::HWND, DuiLib::UINT, win::UINT_PTR, DuiLib::DWORD) {
        ModalAnswers* self = current();
        if (!self || self->answers_.empty()) {
            return;
        }
        DuiLib::HWND hwnd = win::FindWindowW(self->answers_.front().window_class, nullptr);
        if (!hwnd || !win::IsWindowVisible(hwnd)) {
            return;
        }
        Answer answer = std::move(self->answers_.front());
        self->answers_.pop_front();
        Settle(hwnd);
        answer.act(hwnd);
    }

    std::deque<Answer> answers_;
    win::UINT_PTR timer_ = 0;
};

}  // namespace window_test

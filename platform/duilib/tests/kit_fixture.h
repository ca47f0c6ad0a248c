#pragma once

// A skinned window for the kit's tests: its skin is given as XML text or a
// file name, it records every notification, and its window goes with the
// object, so a test that stops at a failed ASSERT leaves no live window (and
// no window whose procedure points at a freed object) behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/duilib/ui_lib.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"

namespace kittest {

inline DuiLib::DWORD WS_POPUP_VISIBLE() {
    return win::WS_POPUP | win::WS_VISIBLE;
}

// Lays the window out and paints it once, as the loop would.
inline void Settle(DuiLib::HWND hwnd) {
    win::PumpMessages(0);
    win::RenderWindowToSurface(hwnd);
    win::PumpMessages(0);
}

// Destroys a window of the kit's CWindowWnd family when the owner goes.
template <class Window>
class Guarded : public Window {
public:
    using Window::Window;
    ~Guarded() override {
        if (win::IsWindow(this->GetHWND()))
            win::DestroyWindow(this->GetHWND());
    }
};

struct Seen {
    std::wstring type;
    std::wstring sender;
    DuiLib::WPARAM wparam;
};

class RecordingWindow : public DuiLib::WindowImplBase {
public:
    explicit RecordingWindow(std::wstring skin, std::wstring cls = L"KitTestWnd")
        : skin_(std::move(skin)), class_(std::move(cls)) {}

    std::vector<Seen> seen;
    bool final_message = false;

    // A visible pop-up at the place, laid out and painted once.
    DuiLib::HWND Open(int x, int y, int cx, int cy, DuiLib::HWND owner = nullptr) {
        DuiLib::HWND hwnd = Create(owner, L"kit", WS_POPUP_VISIBLE(), 0, x, y, cx, cy);
        if (hwnd)
            Settle(hwnd);
        return hwnd;
    }
    DuiLib::HWND Open(int cx, int cy) { return Open(0, 0, cx, cy); }

    void Notify(DuiLib::TNotifyUI& msg) override {
        seen.push_back(Seen{msg.sType, msg.pSender ? msg.pSender->GetName() : L"", msg.wParam});
        WindowImplBase::Notify(msg);
    }
    int Count(const std::wstring& type, const std::wstring& sender = L"") const {
        int n = 0;
        for (const Seen& s : seen) {
            if (s.type == type && (sender.empty() || s.sender == sender))
                ++n;
        }
        return n;
    }
    DuiLib::CPaintManagerUI& pm() { return m_PaintManager; }
    template <typename T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(m_PaintManager.FindControl(name));
    }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override { return skin_.c_str(); }
    DuiLib::LPCTSTR GetWindowClassName() const override { return class_.c_str(); }
    void OnFinalMessage(DuiLib::HWND hwnd) override {
        WindowImplBase::OnFinalMessage(hwnd);
        final_message = true;
    }

private:
    std::wstring skin_;
    std::wstring class_;
};

using TestWindow = Guarded<RecordingWindow>;

// Headless UI with the kit's resource folder at the test skins.
inline void SetUpKit() {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    std::string source = getenv("MIREL_SOURCE_DIR") ? getenv("MIREL_SOURCE_DIR") : ".";
    std::wstring folder(source.begin(), source.end());
    DuiLib::CPaintManagerUI::SetResourcePath((folder + L"/platform/duilib/tests/skins/").c_str());
}

// Collects what the kit reports while it lives (the reporter goes with it).
class Reports {
public:
    Reports() {
        DuiLib::SetSkinFailureReporter(
            [this](const DuiLib::SkinReport& report) { seen.push_back(report); });
    }
    ~Reports() { DuiLib::SetSkinFailureReporter(nullptr); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    int Count(DuiLib::SkinProblem problem) const {
        int n = 0;
        for (const DuiLib::SkinReport& report : seen) n += report.problem == problem;
        return n;
    }

    std::vector<DuiLib::SkinReport> seen;
};

class Kit : public ::testing::Test {
protected:
    void SetUp() override { SetUpKit(); }
};

inline DuiLib::LPARAM At(int x, int y) {
    return win::MAKELPARAM(x, y);
}

// A click in the middle of a control, as the mouse makes it.
inline void Click(DuiLib::HWND hwnd, DuiLib::CControlUI* control) {
    const DuiLib::RECT& r = control->GetPos();
    int x = (r.left + r.right) / 2;
    int y = (r.top + r.bottom) / 2;
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, At(x, y));
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(x, y));
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, At(x, y));
}

}  // namespace kittest

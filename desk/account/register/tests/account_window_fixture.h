#pragma once

// The sign-up and recovery windows in headless windows of the test process,
// on the product's skins, against the local test service: a main window
// object that the windows sign in to and post to (its messages recorded by
// a plain window standing in for its own), typing and clicking as a user
// does, and the service's capture of what was sent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/net/tests/captured.h"
#include "common/sysutil/app_folders.h"
#include "desk/account/tests/stand_in_main_frame.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace account_test {

// Stands in for the main window's own window: keeps what is posted to it.
class MessageRecorder : public window_test::OwnerWindow {
public:
    struct Posted {
        DuiLib::UINT message;
        DuiLib::WPARAM wParam;
        DuiLib::LPARAM lParam;
    };
    std::vector<Posted> posted;

    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override {
        if (uMsg >= 5000) {
            posted.push_back({uMsg, wParam, lParam});
        }
        return OwnerWindow::HandleMessage(uMsg, wParam, lParam);
    }
};

template <class Window>
class AccountWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win::InitUi(Mode()) || (Mode() == win::UiMode::Gtk && win::IsHeadless())) {
            GTEST_SKIP() << "no display";
        }
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        InitAppDataDir();
        const std::string source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        owner_hwnd_ =
            owner_.Create(nullptr, L"owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 980, 640);
        main_hwnd_ = main_.Create(nullptr, L"main", win::WS_POPUP, 0, 0, 0, 10, 10);
        frame_ = std::make_unique<StandInMainFrame>(session_, main_hwnd_);
    }

    void TearDown() override {
        if (hwnd_ && win::IsWindow(hwnd_)) {
            win::DestroyWindow(hwnd_);
        }
        window_.reset();
        frame_.reset();
        for (DuiLib::HWND hwnd : {owner_hwnd_, main_hwnd_}) {
            if (hwnd && win::IsWindow(hwnd)) {
                win::DestroyWindow(hwnd);
            }
        }
    }

    virtual win::UiMode Mode() const { return win::UiMode::Headless; }

    // A new window (the one before, if still open, goes first).
    void Open() {
        if (hwnd_ && win::IsWindow(hwnd_)) {
            win::DestroyWindow(hwnd_);
        }
        window_ = std::make_unique<Window>(frame_.get());
        hwnd_ = window_->Create(owner_hwnd_);
        ASSERT_NE(hwnd_, nullptr);
        window_test::Settle(hwnd_);
    }

    DuiLib::CControlUI* Find(const wchar_t* name) {
        return window_->GetPaintManager()->FindControl(name);
    }
    std::wstring Text(const wchar_t* name) { return Find(name)->GetText().GetData(); }

    void Click(const wchar_t* name) {
        DuiLib::CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr) << "no control " << std::string(name, name + wcslen(name));
        window_test::ClickControl(hwnd_, control);
    }

    // Clicks into the edit, empties it and types the text key by key.
    void Type(const wchar_t* edit, const std::wstring& text) {
        Click(edit);
        Find(edit)->SetText(L"");
        for (wchar_t c : text) {
            win::SendMessageW(hwnd_, win::WM_CHAR, c, 0);
        }
    }

    // Waits until the window has the answers of every request it made.
    void WaitForRequests() {
        EXPECT_TRUE(win::PumpUntil([&] { return window_->PendingRequests() == 0; }, 20000));
        window_test::Settle(hwnd_);
    }

    bool TipShown(typename Window::Tip tip) {
        return win::IsWindowVisible(window_->GetTip(tip).GetHWND()) != FALSE;
    }
    std::wstring TipText(typename Window::Tip tip) {
        return TipShown(tip) ? window_->GetTip(tip).GetTipText() : std::wstring();
    }
    std::wstring Icon(const wchar_t* name) { return Find(name)->GetBkImage(); }

    // The requests the service received for paths beginning with `path`.
    std::vector<mirel::test::CapturedRequest> Sent(const std::string& path) {
        std::vector<mirel::test::CapturedRequest> found;
        for (auto& request : mirel::test::Captured(service_)) {
            if (request.path.compare(0, path.size(), path) == 0) {
                found.push_back(request);
            }
        }
        return found;
    }

    // What the window posted to the main window.
    std::vector<MessageRecorder::Posted> PostedToMain() {
        win::PumpMessages(0);
        return main_.posted;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    window_test::OwnerWindow owner_;
    MessageRecorder main_;
    DuiLib::HWND owner_hwnd_ = nullptr;
    DuiLib::HWND main_hwnd_ = nullptr;
    Session session_;
    std::unique_ptr<StandInMainFrame> frame_;
    std::unique_ptr<Window> window_;
    DuiLib::HWND hwnd_ = nullptr;
};

// A multipart form's text part as the client writes it.
inline std::string FormPart(const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"; \r\n\r\n" + value;
}

// A whole multipart body of text parts, in order.
inline std::string MultipartBody(const std::vector<std::pair<std::string, std::string>>& parts) {
    const std::string boundary = "----------BeautifulBoundary----------";
    std::string body;
    for (const auto& part : parts) {
        body += (body.empty() ? "--" : "\r\n--") + boundary + "\r\n" +
                FormPart(part.first, part.second);
    }
    return body + "\r\n--" + boundary + "--\r\n";
}

}  // namespace account_test

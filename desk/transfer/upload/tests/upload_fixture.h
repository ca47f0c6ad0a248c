#pragma once

// What the upload tests share: a home of their own (the temporary upload
// folder and the store live in its data folder), a window that records the
// messages the upload stages post to it, and file contents.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"

namespace upload_test {

using mirel::test::PathExists;
using mirel::test::ReadFile;
using mirel::test::WriteFile;

using mirel::test::MakeBytes;

struct Posted {
    win::UINT msg;
    win::WPARAM wparam;
    win::LPARAM lparam;
    std::string text;  // the text of WM_MRDK_UPLOAD_TIME_TEXT
};

inline std::vector<Posted>& Received() {
    static std::vector<Posted> received;
    return received;
}

inline win::LRESULT RecordingProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam,
                                  win::LPARAM lparam) {
    if (msg == WM_MRDK_UPLOAD_TIME_TEXT) {
        std::unique_ptr<std::string> text = TakePayload<std::string>(wparam);
        Received().push_back({msg, 0, lparam, text ? *text : std::string("(no payload)")});
        return 0;
    }
    const win::UINT recorded[] = {
        WM_MRDK_UPLOAD_ZIP_READY,     WM_MRDK_UPLOAD_ZIP_FAILED,     WM_MRDK_UPLOAD_PROGRESS,
        WM_MRDK_UPLOAD_FTP_DONE,      WM_MRDK_UPLOAD_FTP_FAILED,     WM_MRDK_UPLOAD_UNZIP_DONE,
        WM_MRDK_UPLOAD_UNZIP_FAILED,  WM_MRDK_UPLOAD_DELETE_DONE,    WM_MRDK_UPLOAD_DELETE_FAILED,
        WM_MRDK_UPLOAD_VIDEO_DELETED, WM_MRDK_UPLOAD_COURSE_DELETED,
    };
    for (win::UINT m : recorded) {
        if (msg == m) {
            Received().push_back({msg, wparam, lparam, {}});
            return 0;
        }
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A window standing in for the upload window (and the main window).
inline win::HWND MakeRecordingWindow() {
    static bool registered = false;
    if (!registered) {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"UploadTestWindow";
        registered = win::RegisterClassW(&wc) != 0;
    }
    return win::CreateWindowExW(0, L"UploadTestWindow", L"uploads", 0, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
}

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::InitUi());
        InitAppDataDir();
        Received().clear();
        window_ = MakeRecordingWindow();
        ASSERT_TRUE(window_);
    }
    void TearDown() override { win::DestroyWindow(window_); }

    // The messages of that number received so far.
    std::vector<Posted> Of(win::UINT msg) const {
        std::vector<Posted> found;
        for (const Posted& p : Received()) {
            if (p.msg == msg) {
                found.push_back(p);
            }
        }
        return found;
    }
    // Pumps until a message of one of the numbers arrived; its number, or 0.
    win::UINT WaitFor(std::vector<win::UINT> msgs, int timeout_ms = 60000) {
        win::UINT seen = 0;
        win::PumpUntil(
            [&] {
                for (const Posted& p : Received()) {
                    for (win::UINT m : msgs) {
                        if (p.msg == m) {
                            seen = m;
                            return true;
                        }
                    }
                }
                return false;
            },
            timeout_ms);
        return seen;
    }
    std::string Tmp(const std::string& name) const { return home_.Tmp() + "/" + name; }

    mirel::test::TestHome home_;
    win::HWND window_ = nullptr;
};

}  // namespace upload_test

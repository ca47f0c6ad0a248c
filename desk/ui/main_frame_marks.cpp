/*
 * Holds the main window's two marks as callbacks under one mutex; a mark whose callback is unset
 * reads as false.
 */
#include "desk/ui/main_frame_marks.h"

#include <mutex>

namespace {

std::mutex g_marks_mutex;
std::function<bool()> g_exiting;
std::function<bool()> g_signed_in;

}  // namespace

void SetMainFrameMarks(std::function<bool()> exiting, std::function<bool()> signed_in) {
    std::lock_guard<std::mutex> lock(g_marks_mutex);
    g_exiting = std::move(exiting);
    g_signed_in = std::move(signed_in);
}

bool IsMainFrameExiting() {
    // Copied under the lock and called outside it, so the call runs unlocked and a concurrent
    // SetMainFrameMarks cannot replace the callback mid-call.
    std::function<bool()> read;
    {
        std::lock_guard<std::mutex> lock(g_marks_mutex);
        read = g_exiting;
    }
    return read && read();
}

bool IsMemberSignedIn() {
    std::function<bool()> read;
    {
        std::lock_guard<std::mutex> lock(g_marks_mutex);
        read = g_signed_in;
    }
    return read && read();
}

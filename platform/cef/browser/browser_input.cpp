// The user's own input on a view: what lets a page's request through as the
// user's (TakeUserInput). Only events the display delivered count: a page's
// script cannot make one, and an event another program sent to the window
// (XSendEvent) says so and is not taken.

#include <gdk/gdkkeysyms.h>

#include "platform/cef/browser/browser_impl.h"

namespace cef_browser {

namespace {

// Keys that never ask for anything of a page: a modifier alone, and Escape,
// which closes or stops.
bool AsksNothing(const GdkEventKey& key) {
    return key.is_modifier || key.keyval == GDK_KEY_Escape;
}

}  // namespace

gboolean BrowserImpl::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    // A double click delivers its presses first: the second press counts,
    // the double-click event itself adds nothing.
    if (event->type == GDK_BUTTON_PRESS && !event->send_event) {
        self->user_input_ = std::chrono::steady_clock::now();
        self->user_input_taken_ = false;
    }
    return FALSE;
}

gboolean BrowserImpl::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    if (!event->send_event && !AsksNothing(*event)) {
        self->user_input_ = std::chrono::steady_clock::now();
        self->user_input_taken_ = false;
    }
    return FALSE;
}

namespace {

// A download's response comes within this of its navigation, or the
// navigation is no longer what set it off.
constexpr std::chrono::seconds kGestureNavigationSpan{30};
constexpr size_t kGestureNavigationsKept = 8;

}  // namespace

void BrowserImpl::NoteGestureNavigation(const std::string& uri) {
    gesture_navigations_.emplace_back(std::chrono::steady_clock::now(), uri);
    while (gesture_navigations_.size() > kGestureNavigationsKept) {
        gesture_navigations_.pop_front();
    }
}

bool BrowserImpl::TakeGestureNavigation(const std::string& uri) {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = gesture_navigations_.rbegin(); it != gesture_navigations_.rend(); ++it) {
        if (it->second == uri && now - it->first <= kGestureNavigationSpan) {
            gesture_navigations_.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool BrowserImpl::TakeUserInput(std::chrono::milliseconds within) {
    if (user_input_taken_ || closed_ || std::chrono::steady_clock::now() - user_input_ > within) {
        return false;
    }
    user_input_taken_ = true;
    return true;
}

}  // namespace cef_browser

#include "desk/ui/modal_turn.h"

#include <map>
#include <utility>

#include "desk/core/logger/logger.h"

namespace {

struct OpenWindow {
    std::function<void()> forward;
    unsigned dropped = 0;
};

// The kinds whose window is open now. Touched on the UI thread only.
std::map<std::wstring, OpenWindow>& OpenWindows() {
    static std::map<std::wstring, OpenWindow> open;
    return open;
}

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

}  // namespace

ModalTurn::ModalTurn(std::wstring kind) : kind_(std::move(kind)) {
    auto [entry, inserted] = OpenWindows().try_emplace(kind_);
    taken_ = inserted;
    if (taken_) {
        return;
    }
    // One line for the first of a burst; the count when the window goes.
    if (entry->second.dropped++ == 0) {
        LogWarn(Log(), L"%ls already open: further requests are dropped", kind_.c_str());
    }
    // A copy: bringing a window forward may run the loop that ends it.
    const std::function<void()> forward = entry->second.forward;
    if (forward) {
        forward();
    }
}

ModalTurn::~ModalTurn() {
    if (!taken_) {
        return;
    }
    auto entry = OpenWindows().find(kind_);
    if (entry == OpenWindows().end()) {
        return;
    }
    if (entry->second.dropped > 0) {
        LogWarn(Log(), L"%ls closed; %u requests were dropped while it was open", kind_.c_str(),
                entry->second.dropped);
    }
    OpenWindows().erase(entry);
}

void ModalTurn::SetForward(std::function<void()> forward) {
    if (!taken_) {
        return;
    }
    auto entry = OpenWindows().find(kind_);
    if (entry != OpenWindows().end()) {
        entry->second.forward = std::move(forward);
    }
}

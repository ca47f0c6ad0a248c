#include "desk/ui/modal_turn.h"

#include <utility>

#include "common/logger/logger.h"

namespace {

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

}  // namespace

ModalTurn::ModalTurn(ModalTurns& turns, std::wstring kind) : turns_(turns), kind_(std::move(kind)) {
    auto [entry, inserted] = turns_.open_.try_emplace(kind_);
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
    auto entry = turns_.open_.find(kind_);
    if (entry == turns_.open_.end()) {
        return;
    }
    if (entry->second.dropped > 0) {
        LogWarn(Log(), L"%ls closed; %u requests were dropped while it was open", kind_.c_str(),
                entry->second.dropped);
    }
    turns_.open_.erase(entry);
}

void ModalTurn::SetForward(std::function<void()> forward) {
    if (!taken_) {
        return;
    }
    auto entry = turns_.open_.find(kind_);
    if (entry != turns_.open_.end()) {
        entry->second.forward = std::move(forward);
    }
}

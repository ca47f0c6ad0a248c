#pragma once

// The main window's marks as a test sets them.

#include <memory>

#include "desk/ui/main_frame_marks.h"

namespace window_test {

class MarksStandIn : public MainFrameMarks {
public:
    bool IsExiting() const override { return exiting; }
    bool IsMemberSignedIn() const override { return signed_in; }
    std::weak_ptr<const void> Lifetime() const override { return alive_; }

    bool exiting = false;
    bool signed_in = false;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace window_test

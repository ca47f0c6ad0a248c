#pragma once

// The two marks of the main window that the close rules of the small windows
// read: the program is exiting (the tray menu's exit), and a member is signed
// in. The main window has them; each small window is given them by its
// maker. While none is given, and once the main window has gone, the
// program is not exiting and nobody is signed in.

#include <memory>

class MainFrameMarks {
public:
    virtual ~MainFrameMarks() = default;
    virtual bool IsExiting() const = 0;
    virtual bool IsMemberSignedIn() const = 0;
    // Expires when the marks' owner goes.
    virtual std::weak_ptr<const void> Lifetime() const = 0;
};

// The marks as a small window keeps them: it may outlive their owner. UI
// thread only.
class MainFrameMarksRef {
public:
    MainFrameMarksRef() = default;
    explicit MainFrameMarksRef(const MainFrameMarks& marks)
        : marks_(&marks), lifetime_(marks.Lifetime()) {}

    bool IsExiting() const {
        const MainFrameMarks* marks = Get();
        return marks && marks->IsExiting();
    }
    bool IsMemberSignedIn() const {
        const MainFrameMarks* marks = Get();
        return marks && marks->IsMemberSignedIn();
    }

private:
    const MainFrameMarks* Get() const { return lifetime_.expired() ? nullptr : marks_; }

    const MainFrameMarks* marks_ = nullptr;
    std::weak_ptr<const void> lifetime_;
};

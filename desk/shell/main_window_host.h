#pragma once

// What every feature built with the main window may ask of it: its window,
// the caption's member area, its browsers and sections' navigator and the
// signed-in member it keeps. No feature gets the whole skin: each finds its
// controls in the region the window lends it (control_region.h). A feature
// that needs more of the window gets a role of its own that extends this
// (account_area.h, home_list_area.h, native_page_area.h). The main window
// implements the host and the first two, its sections (which answer the
// host's questions from the window) the native pages' role; a feature gets
// the host or its role in each call of
// its part's interface (one header per part's role in this folder;
// collaborators.h holds one part of each) and keeps it only together with
// its Lifetime().

#include <memory>
#include <string>

#include "desk/browser/section_navigator.h"
#include "desk/core/session/session.h"
#include "desk/shell/control_region.h"
#include "desk/ui/main_frame_marks.h"
#include "platform/win/ui/types.h"

class WebClient;

class MainWindowHost : public MainFrameMarks {
public:
    ~MainWindowHost() override = default;

    // ---- The window and its skin ----
    virtual win::HWND GetHWND() const = 0;
    // The caption's member area ("VerticalLayoutLogin") and its signed-out
    // place ("VerticalLayoutLogOut"), which the user panel fills and
    // switches between; empty before the skin.
    virtual ControlRegion MemberArea() = 0;
    // Expires when the window's object goes: work that comes back later (a
    // worker's reply, a posted task) checks it before touching the host.
    std::weak_ptr<const void> Lifetime() const override = 0;
    // The window is on its way out (the tray's exit, an update).
    bool IsExiting() const override = 0;

    // ---- Its browsers ----
    // The client of the main browser and the section browsers; null before
    // the main browser is made.
    virtual WebClient* GetWebClient() const = 0;
    // The current section and the section tabs' click guard.
    virtual SectionNavigator& Navigator() = 0;

    // ---- The member ----
    virtual Session& Account() = 0;
    virtual const Session& Account() const = 0;
    // A member is signed in.
    bool IsMemberSignedIn() const override = 0;
};

// The main window as a part that may outlive it keeps it, through the host
// or one of its roles (account_area.h, home_list_area.h,
// native_page_area.h): Get() is null once the window's object has gone.
template <typename Host>
class MainWindowRefTo {
public:
    MainWindowRefTo() = default;
    explicit MainWindowRefTo(Host& frame) : frame_(&frame), lifetime_(frame.Lifetime()) {}
    Host* Get() const { return lifetime_.expired() ? nullptr : frame_; }

private:
    Host* frame_ = nullptr;
    std::weak_ptr<const void> lifetime_;
};

using MainWindowRef = MainWindowRefTo<MainWindowHost>;

#pragma once

// A part of the main window's skin lent to the feature that owns it (the
// home section's lists, a native page's header, the caption's member area):
// the feature finds its controls by name inside the region only, so a name
// of another feature's part finds nothing. What the feature builds from its
// own skin files it adds to the region's place, and finds there too. The
// region borrows its controls; the window that lends it outlives every use
// the feature makes of it within a call, and a feature that keeps it keeps
// it only together with the window's Lifetime().

#include <initializer_list>
#include <vector>

#include "platform/duilib/ui_lib.h"

class ControlRegion {
public:
    ControlRegion() = default;
    // `roots`: the skin's controls the region is made of (a null one is
    // left out: a skin without it lends less); `place`: the container the
    // feature's own controls go into, null when the feature builds none.
    explicit ControlRegion(std::initializer_list<DuiLib::CControlUI*> roots,
                           DuiLib::CContainerUI* place = nullptr)
        : place_(place) {
        for (DuiLib::CControlUI* root : roots) {
            if (root) {
                roots_.push_back(root);
            }
        }
    }

    // The control of the name: a root or one inside a root; null when the
    // region holds none.
    DuiLib::CControlUI* Find(const wchar_t* name) const {
        if (!name) {
            return nullptr;
        }
        for (DuiLib::CControlUI* root : roots_) {
            if (DuiLib::CControlUI* found =
                    root->FindControl(&ByName, const_cast<wchar_t*>(name), DuiLib::UIFIND_ALL)) {
                return found;
            }
        }
        return nullptr;
    }

    // The window's paint manager, for building controls from a skin file,
    // notifiers, message filters and timers; null for an empty region.
    DuiLib::CPaintManagerUI* Manager() const {
        if (!roots_.empty()) {
            return roots_.front()->GetManager();
        }
        return place_ ? place_->GetManager() : nullptr;
    }

    // The region has a place for the feature's own controls.
    bool CanAdopt() const { return place_ != nullptr; }
    // A control the feature built from its own skin file joins the place
    // (at `index`, or last with -1) and the region, which finds inside it
    // from then on; false, and the control left to the caller, without a
    // place.
    bool Adopt(DuiLib::CControlUI* control, int index = -1) {
        if (!place_ || !control) {
            return false;
        }
        const bool added = index < 0 ? place_->Add(control) : place_->AddAt(control, index);
        if (added) {
            roots_.push_back(control);
        }
        return added;
    }

    bool Empty() const { return roots_.empty(); }

    // The control is a root or inside one: a control a feature remembers
    // that has left the region (its list was built anew) is not, and is
    // compared only, never touched.
    bool Holds(const DuiLib::CControlUI* control) const {
        for (DuiLib::CControlUI* root : roots_) {
            if (control && root->FindControl(&Itself, const_cast<DuiLib::CControlUI*>(control),
                                             DuiLib::UIFIND_ALL)) {
                return true;
            }
        }
        return false;
    }

private:
    static DuiLib::CControlUI* ByName(DuiLib::CControlUI* control, void* name) {
        return control->GetName() == static_cast<const wchar_t*>(name) ? control : nullptr;
    }
    static DuiLib::CControlUI* Itself(DuiLib::CControlUI* control, void* wanted) {
        return control == wanted ? control : nullptr;
    }

    std::vector<DuiLib::CControlUI*> roots_;
    DuiLib::CContainerUI* place_ = nullptr;
};

#pragma once

// A window's named controls looked up in one go, as windows do once their
// skin is built: each name with the pointer it fills (null when the skin has
// no control of that name).

#include <initializer_list>

#include "platform/duilib/ui_lib.h"

struct NamedControl {
    const wchar_t* name;
    DuiLib::CControlUI** control;
};

inline void FindControls(DuiLib::CPaintManagerUI& manager,
                         std::initializer_list<NamedControl> controls) {
    for (const NamedControl& named : controls) {
        *named.control = manager.FindControl(named.name);
    }
}

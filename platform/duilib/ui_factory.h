#pragma once

#include <memory>

#include "platform/duilib/ui_control.h"

namespace DuiLib {

// A new control for a skin tag ("Button", "VerticalLayout", ...), or null
// for a tag the kit does not know.
std::unique_ptr<CControlUI> CreateBuiltinControl(LPCTSTR pstrClass);

}  // namespace DuiLib

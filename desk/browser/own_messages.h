#pragma once

// The messages the program's render side sends on its own account, not on
// a page's: the focus report and the report of an uncaught script error,
// and every name under the render side's prefix "ClientRenderer.". A page
// may not send them (app.sendMessage refuses them), and the program takes
// them only when the render side sent them as the browser's, never from a
// page's frame.

#include <string_view>

inline constexpr char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";
inline constexpr char kUncaughtExceptionMessage[] = "exceptionHandleMsg";

bool IsRenderSideMessage(std::string_view name);

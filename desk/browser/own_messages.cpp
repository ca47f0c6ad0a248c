/*
 * True for names under the render side's prefix and the uncaught-error message name.
 */
#include "desk/browser/own_messages.h"

bool IsRenderSideMessage(std::string_view name) {
    constexpr std::string_view kRenderSidePrefix = "ClientRenderer.";
    return name.substr(0, kRenderSidePrefix.size()) == kRenderSidePrefix ||
           name == kUncaughtExceptionMessage;
}

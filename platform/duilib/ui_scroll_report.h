#pragma once

// Where scrolling is reported to: the settings window follows the section
// in view, the retrieval dialog the direction of its list. Both are found by
// class among this process's windows and sent to (the sender waits).

#include "platform/duilib/ui_base.h"

namespace DuiLib {

class CControlUI;

// Message 5168 to the settings window with the section of the position.
void SendSettingsScrollSection(int scrollPos);
// Message 5189 to the retrieval dialog, when the container is the
// retrieval list ("switchXTVertical") and the dialog exists.
void SendRetrievalDialogScroll(CControlUI* container, WPARAM code);

}  // namespace DuiLib

#pragma once

// The code-search page's look under the pointer: the history cell under it
// takes the hovered look ("vLayoutZNJFhistory", remembered until another
// cell comes under the pointer), every cell rests while the pointer crosses
// the history list between them, and the book card's links and the search
// button take their colours. The remembered cell is borrowed from the
// page's region; one that has left it (the list was built anew) is
// forgotten before it is touched again.

#include "desk/shell/control_region.h"
#include "platform/duilib/ui_lib.h"

class HistoryCellHover {
public:
    // One pointer move over `control` of the main window (one with a
    // parent); `region`: the page's.
    void OnPointerOver(const ControlRegion& region, DuiLib::CControlUI* control);
    DuiLib::CControlUI* HistoryCell() const { return cell_; }

private:
    void UpdateHistoryCell(DuiLib::CControlUI* control);

    DuiLib::CControlUI* cell_ = nullptr;
};

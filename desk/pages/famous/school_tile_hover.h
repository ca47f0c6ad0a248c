#pragma once

// The famous-school tile under the pointer ("VerticalLayoutSchoolMXHJ": the
// control itself or one of the three above it) takes the highlight, which
// stays on it until the pointer reaches another tile. The remembered tile
// is borrowed from the page's region; one that has left it (the list was
// built anew) is forgotten before it is touched again.

#include "desk/shell/control_region.h"
#include "platform/duilib/ui_lib.h"

class SchoolTileHover {
public:
    // One pointer move over `control` of the main window (one with a
    // parent); `region`: the page's.
    void OnPointerOver(const ControlRegion& region, DuiLib::CControlUI* control);
    DuiLib::CControlUI* Tile() const { return tile_; }

private:
    void Highlight(DuiLib::CControlUI* tile);

    DuiLib::CControlUI* tile_ = nullptr;
};

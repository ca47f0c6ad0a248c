#pragma once

// A skinned window of MirelDesk: its skin file is named relative to the
// program's skin folder. Start-up sets the kit's resource path before any
// window is made, so the folder given here only counts when nothing set one
// (a window built alone, as in a test).

#include "platform/duilib/ui_lib.h"

class SkinWindow : public DuiLib::WindowImplBase {
protected:
    // "skin\": the program folder's skin folder.
    DuiLib::CDuiString GetSkinFolder() override;
};

/*
 * Points both program icon resource numbers at the same skin picture in the skin kit's resource
 * table.
 */
#include "desk/ui/program_icon.h"

#include "platform/duilib/ui_manager.h"

void RegisterProgramIcons() {
    DuiLib::CPaintManagerUI::SetResourceFile(kProgramIconBig, kProgramIconPicture);
    DuiLib::CPaintManagerUI::SetResourceFile(kProgramIconSmall, kProgramIconPicture);
}

/*
 * Sets the default skin folder for the program's skinned windows.
 */
#include "desk/ui/skin_window.h"

DuiLib::CDuiString SkinWindow::GetSkinFolder() {
    return L"skin\\";
}

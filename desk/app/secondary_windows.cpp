#include "desk/app/secondary_windows.h"

SettingsOprater* g_SettingsWnd = nullptr;
AboutDialog* g_AboutDialog = nullptr;
CShowAllMessage* g_MessageCentre = nullptr;
CPopUpServerMessage* g_PopUpMessage = nullptr;

void CreateSecondaryWindows(win::HWND /*main_window*/) {
    // The settings window ("设置中心", 653 x 455), the About window
    // ("AboutUs", centred and hidden), the message centre ("消息", hidden)
    // and the pop-up message window join here as they are built.
}

#include "desk/settings/main_window_link.h"

namespace {

SettingsMainWindow* g_main_window = nullptr;

}  // namespace

void SetSettingsMainWindow(SettingsMainWindow* main_window) {
    g_main_window = main_window;
}

SettingsMainWindow* GetSettingsMainWindow() {
    return g_main_window;
}

#pragma once

// The settings window as the tray menu calls it. desk/settings implements
// it (MainSettingsWindow).

// The settings window, made hidden at start-up and shown by the tray menu.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // The tray's "settings": centred over the main window and shown.
    virtual void ShowSettings() = 0;
    // The main window goes to the tray: the settings window hides with it.
    virtual void HideSettings() = 0;
};

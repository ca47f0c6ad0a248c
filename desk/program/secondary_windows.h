#pragma once

// The windows that live beside the main window for the whole run: the
// settings window, the About window, the message centre and the pop-up
// message window, all created hidden at start-up and never deleted.

#include <functional>
#include <string>

#include "platform/win/ui/types.h"

class Session;
class SettingsOprater;
class AboutDialog;
class CShowAllMessage;
class CPopUpServerMessage;

extern SettingsOprater* g_SettingsWnd;
extern AboutDialog* g_AboutDialog;
extern CShowAllMessage* g_MessageCentre;
extern CPopUpServerMessage* g_PopUpMessage;

// Creates those of the four windows that the program has, owned by the main
// window; a window the program does not have leaves its pointer null, as a
// failed allocation would, and its steps are skipped.
void CreateSecondaryWindows(win::HWND main_window, const Session& session);

// Sets the settings window's download-path field ("downloadpath") when the
// settings window exists; nothing otherwise. The folder chooser keeps the
// field in step with the folder it chose.
void ShowSettingsDownloadPath(const std::wstring& path);
// The settings window installs how its field is set while it exists (an
// empty function withdraws it).
void SetSettingsDownloadPathSink(std::function<void(const std::wstring&)> sink);

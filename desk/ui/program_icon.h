#pragma once

// MirelDesk's icon as the skin kit's resource numbers that its windows ask
// for: 121 the big icon, 122 the small one. Both are the skin's picture of
// the program, which the tray icon shows too.

inline constexpr unsigned kProgramIconBig = 121;
inline constexpr unsigned kProgramIconSmall = 122;
// In the skin folder.
inline constexpr wchar_t kProgramIconPicture[] = L"mainWnd/tray_icon.png";

// Names the picture for both numbers (DuiLib::CPaintManagerUI::SetResourceFile);
// start-up does it once, before the first window.
void RegisterProgramIcons();

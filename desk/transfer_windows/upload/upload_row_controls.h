#pragma once

// The controls of one upload row (uploaditem.xml) by name, and the small
// changes the window makes to them; every helper takes a null control.

#include <string>

#include "platform/duilib/ui_lib.h"

namespace upload_row {

inline constexpr wchar_t kTitle[] = L"UploadFirstLabel";
inline constexpr wchar_t kDescription[] = L"UploadSecondLabel";
inline constexpr wchar_t kInformation[] = L"UploadInformationLabel";
inline constexpr wchar_t kProgress[] = L"ProgressUpload";
inline constexpr wchar_t kWaitButton[] = L"UploadButtonWait";
inline constexpr wchar_t kStopButton[] = L"UploadButtonStop";
inline constexpr wchar_t kStartButton[] = L"UploadButtonStart";
inline constexpr wchar_t kResumeButton[] = L"UploadButtonResume";
inline constexpr wchar_t kDeleteButton[] = L"UploadButtonDelete";

// What a row shows while it waits for its packing, its slot or its first
// rate text.
inline constexpr wchar_t kWaiting[] = L"正在等待...";

DuiLib::CControlUI* Sub(DuiLib::CControlUI* item, const wchar_t* name);
void SetVisible(DuiLib::CControlUI* control, bool visible);
void SetText(DuiLib::CControlUI* control, const std::wstring& text);
void SetTextColour(DuiLib::CControlUI* control, DuiLib::DWORD colour);
void SetProgress(DuiLib::CControlUI* item, int percent);

// The row element of a row button: its parent's parent's parent; null when
// one of them is missing or it is no list element.
DuiLib::CControlUI* RowOfButton(DuiLib::CControlUI* button);
// The row key in the element's user data; -1 when it holds no key.
int KeyOfRow(DuiLib::CControlUI* row);

}  // namespace upload_row

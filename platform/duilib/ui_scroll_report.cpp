/*
 * Forwards scroll positions to two other windows of this process, each found by class (the dialog
 * also by title) and sent a message; nothing is sent when the window is not found. The settings
 * window gets the section that CScrollBarUI::GetSectionIndex gives; the retrieval dialog gets the
 * code the caller passes.
 */
#include "platform/duilib/ui_scroll_report.h"

#include "platform/duilib/ui_scrollbar.h"
#include "platform/win/ui/window.h"

namespace DuiLib {

namespace {

// Where scrolling is reported to (see CScrollBarUI::ReportScroll).
constexpr UINT kSettingsScrollSection = 5168;
constexpr UINT kRetrievalDialogScroll = 5189;
const wchar_t* const kSettingsWindowClass = L"MRDKsettingsWnd";
const wchar_t* const kRetrievalDialogClass = L"XTRetrivalDialogWndClass";
const wchar_t* const kRetrievalDialogTitle = L"MRDKXTRetirevalDialog";
const wchar_t* const kRetrievalContainer = L"switchXTVertical";

}  // namespace

void SendSettingsScrollSection(int scrollPos) {
    if (HWND settings = win::FindLocalWindow(kSettingsWindowClass, nullptr)) {
        win::SendMessageW(settings, kSettingsScrollSection,
                          static_cast<WPARAM>(CScrollBarUI::GetSectionIndex(scrollPos)), 0);
    }
}

void SendRetrievalDialogScroll(CControlUI* container, WPARAM code) {
    // Only a container with exactly this name reports; a null container is ignored.
    if (!container || container->GetName() != kRetrievalContainer)
        return;
    if (HWND dialog = win::FindLocalWindow(kRetrievalDialogClass, kRetrievalDialogTitle)) {
        win::SendMessageW(dialog, kRetrievalDialogScroll, code, 0);
    }
}

}  // namespace DuiLib

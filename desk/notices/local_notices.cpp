#include "desk/notices/local_notices.h"

#include <cstdio>
#include <ctime>

#include "desk/core/messages/message_store.h"
#include "desk/core/sysutil/text_conversion.h"
#include "desk/core/xmlstore/xml_store.h"
#include "desk/notices/message_centre_wnd.h"
#include "desk/notices/notice_view.h"
#include "desk/notices/popup_message_wnd.h"
#include "desk/program/secondary_windows.h"
#include "desk/ui/screen_centre.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"

namespace {

constexpr win::DWORD kSmallWindowStyle = 0x96C80000;

// The local date as the store writes it, "YYYY-MM-DD".
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return "";
    char text[40];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

}  // namespace

std::string CurrentStoreUser() {
    return g_MessageCentre ? StoreUserOf(g_MessageCentre->GetSession()) : "0";
}

void PushLocalNotice(int type, std::wstring text) {
    if (win::IsUiInitialised() && !win::IsUiThread()) {
        win::PostTask([type, text] { PushLocalNotice(type, text); });
        return;
    }
    win::CreateDirectoryTree(MessageStoreFolder());
    const std::string user = CurrentStoreUser();
    MigrateShowMessageIni(LegacyMessageIniPath(), MessageCentreFilePath(), user);
    const std::string date = Today();
    if (!date.empty() && !text.empty()) {
        const std::string utf8 = WideToUtf8(text);
        AddMessageToStore(PopUpQueueFilePath(), user, type, date, utf8);
        AddMessageToStore(MessageCentreFilePath(), user, type, date, utf8);
    }
    FillMessageCenter(MessageCentreFilePath());
    if (g_PopUpMessage && g_PopUpMessage->ShowNextMessage(PopUpQueueFilePath()) &&
        !win::IsWindowVisible(g_PopUpMessage->GetHWND())) {
        ShowPopUpMessageWnd(true);
    }
    if (g_PopUpMessage)
        g_PopUpMessage->UpdateNextButton();
}

void TellStoreTroublesAsNotices() {
    xml_store::SetStoreNoticeSink([](const xml_store::StoreNotice& notice) {
        win::PostTask([text = notice.Text()] { PushLocalNotice(kPlainNotice, text); });
    });
}

void HideMessagePopups() {
    if (g_PopUpMessage && win::IsWindowVisible(g_PopUpMessage->GetHWND()))
        ShowPopUpMessageWnd(false);
    if (g_MessageCentre && win::IsWindowVisible(g_MessageCentre->GetHWND()))
        g_MessageCentre->ShowWindow(false, true);
}

void ClearUserMessages() {
    RemoveUserNotices(MessageCentreFilePath(), CurrentStoreUser());
}

void OpenMessageCentre() {
    if (g_MessageCentre && !win::IsWindowVisible(g_MessageCentre->GetHWND())) {
        const win::HWND centre = g_MessageCentre->GetHWND();
        const win::HWND main_window = win::GetWindowOwner(centre);
        if (main_window && win::IsIconic(main_window)) {
            CenterWindowOnScreen(main_window, centre);
        } else {
            g_MessageCentre->CenterWindow();
        }
        ShowMessageCenter();
    }
    if (g_PopUpMessage) {
        ShowPopUpMessageWnd(false);
        DeletePopUpQueueFile();
    }
}

void CreateMessageWindows(win::HWND main_window, const Session& session) {
    g_MessageCentre = new CShowAllMessage(session);
    if (g_MessageCentre->Create(main_window, L"消息", kSmallWindowStyle, 0, 0, 0, 653, 455))
        g_MessageCentre->ShowWindow(false, true);
    g_PopUpMessage = new CPopUpServerMessage(session);
    CreatePopUpMessageWnd();
    ShowPopUpMessageWnd(false);
    DeletePopUpQueueFile();
}

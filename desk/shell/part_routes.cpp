// The messages each role of the main window's parts takes itself: the program's
// window messages its own code posts to the main window, and the rows of the
// pages' messages that are its work. The main window routes them to the
// part it is given (MainFrame::RoutePartMessages), so every implementation of a role,
// the feature's and a test's, answers the same messages; a feature adds its
// own in an override that calls these first.

#include <memory>
#include <string>

#include "common/logger/logger.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/shell/account_windows.h"
#include "desk/shell/home_lists.h"
#include "desk/shell/message_routes.h"
#include "desk/shell/native_pages.h"
#include "desk/shell/voice_recorder.h"

namespace {

// The spoken answer the pages described to the client; the start values
// while there is no client.
VoiceAnswer AnswerToSend(const WebClient* client) {
    return client ? client->PendingVoiceAnswer() : VoiceAnswer();
}

int Int(win::WPARAM value) {
    return static_cast<int>(value);
}

int Int(win::LPARAM value) {
    return static_cast<int>(value);
}

}  // namespace

PageMessageTable::Handler LaterWithMainWindow(
    MainWindowHost& window, win::UINT message,
    std::function<std::function<void(MainWindowHost&)>(const PageMessage&)> read) {
    // The call reaches the window's loop only while the window lives, and
    // the client's table that holds this row is the window's.
    return [&window, message, read](const PageMessage& page) {
        PostPageCall(page.client.MainWindow(), message,
                     [&window, work = read(page)] { work(window); });
        return false;
    };
}

void AccountWindows::RouteMessages(MessageRoutes& routes, AccountArea& area) {
    routes.RouteWindowMessage(WM_MRDK_SHOW_ACCOUNT_DIALOG,
                              [this, &area](MainWindowHost&, win::WPARAM which, win::LPARAM page) {
                                  ShowAccountDialog(area, Int(which), Int(page));
                              });
    routes.RouteWindowMessage(
        WM_MRDK_CHANGE_USER_REQUEST,
        [this, &area](MainWindowHost&, win::WPARAM, win::LPARAM) { ChangeUser(area); });
    routes.RouteWindowMessage(
        WM_MRDK_CLOSE_USER_CARD,
        [this, &area](MainWindowHost&, win::WPARAM, win::LPARAM) { CloseUserCard(area); });
    routes.RouteWindowMessage(WM_MRDK_EDUCATION_CHOSEN,
                              [this, &area](MainWindowHost&, win::WPARAM level, win::LPARAM) {
                                  SetEducation(area, Int(level), true);
                              });
    // A sign-in's level completes the session's state: it is in force
    // before the views and the window's sections hear the sign-in.
    MainWindowRefTo<AccountArea> window(area);
    m_SignInWatch =
        area.Account().Listen(SessionStage::kStateOwners, [this, window](SessionChange change) {
            AccountArea* frame = window.Get();
            if (change == SessionChange::kSignedIn && frame) {
                SetEducation(*frame, frame->Account().User().currentEdu, false);
            }
        });
}

void HomeLists::RouteMessages(MessageRoutes& routes, HomeListArea& area) {
    routes.RouteWindowMessage(
        WM_MRDK_REFRESH_HOME_LIST,
        [this, &area](MainWindowHost&, win::WPARAM, win::LPARAM) { RefreshListPage(area); });
    // The lists take their own records: a key of nothing they handed over
    // finds nothing there.
    routes.RouteWindowMessage(WM_MRDK_ADD_TEACHER_ITEM,
                              [this, &area](MainWindowHost&, win::WPARAM record, win::LPARAM) {
                                  AddTeacherItem(area, record);
                              });
    routes.RouteWindowMessage(WM_MRDK_ADD_SCHOOL_ITEM,
                              [this, &area](MainWindowHost&, win::WPARAM record, win::LPARAM) {
                                  AddSchoolItem(area, record);
                              });
}

void VoiceRecorder::StopAndRestoreLine() {
    if (IsReady()) {
        Stop();
    }
    // A muted or silent analog input line is switched back on.
    if (GetLineControl(kAnalogSourceLine)) {
        SetLineControl(kAnalogSourceLine, false);
    }
}

void VoiceRecorder::RouteMessages(MessageRoutes& routes, MainWindowHost&) {
    routes.RouteWindowMessage(WM_MRDK_RECORD_STOP, [this](MainWindowHost&, win::WPARAM,
                                                          win::LPARAM) { StopAndRestoreLine(); });
    routes.RouteWindowMessage(WM_MRDK_RECORD_FINISHED,
                              [this](MainWindowHost& window, win::WPARAM, win::LPARAM) {
                                  UploadAnswer(AnswerToSend(window.GetWebClient()));
                              });
    routes.RouteWindowMessage(WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER, [this](MainWindowHost& window,
                                                                        win::WPARAM, win::LPARAM) {
        WebClient* client = window.GetWebClient();
        UploadAnswerThroughBrowser(client ? client->GetBrowser() : nullptr, AnswerToSend(client));
    });
}

void NativePages::RouteMessages(MessageRoutes& routes, NativePageArea& area) {
    routes.RouteWindowMessage(
        WM_MRDK_PROVINCE_CHOSEN, [this, &area](MainWindowHost&, win::WPARAM key, win::LPARAM) {
            std::unique_ptr<std::wstring> province = TakePayload<std::wstring>(key);
            if (!province) {
                LogWarn(GetLogger(L"MirelDesk"), L"refused a province choice");
                return;
            }
            OnProvinceChosen(area, *province);
        });
    routes.RouteWindowMessage(WM_MRDK_ZNJF_SUBJECT_CHOSEN,
                              [this, &area](MainWindowHost&, win::WPARAM, win::LPARAM option) {
                                  ShowVideoList(area, Int(option));
                              });
}

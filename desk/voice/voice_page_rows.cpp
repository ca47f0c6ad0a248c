#include "desk/voice/voice_page_rows.h"

#include <string>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "desk/browser/dom_page_message.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/shell/main_window_host.h"
#include "desk/voice/voice_recorder.h"

namespace {

// The spoken answer's recording, in the per-user data folder.
std::wstring AnswerPath() {
    return mirel::JoinPath(GetAppDataDir(), L"mr.mp3");
}

// The record button was pressed: the main browser client keeps the
// recording's path for the upload, and the recorder records.
void StartVoiceRecording(VoiceRecorder& recorder, MainWindowHost& window) {
    const std::wstring path = AnswerPath();
    if (WebClient* client = window.GetWebClient()) {
        client->PendingVoiceAnswer().m_VoiceAnswerFile = path;
    }
    recorder.StartRecording(path);
}

// "Message.CTBJ" (mid, errqId, voxTime): the client keeps the answer's texts,
// which go with the file, and the recording ends.
void StopVoiceRecording(VoiceRecorder& recorder, const PageMessage& page) {
    using page_values::Utf8;
    page.client.PendingVoiceAnswer() = {AnswerPath(), Utf8(page, 0), Utf8(page, 1), Utf8(page, 2)};
    StopAndRestoreLine(recorder);
}

// The spoken answer the pages described to the client; the start values
// while there is no client.
VoiceAnswer AnswerToSend(const WebClient* client) {
    return client ? client->PendingVoiceAnswer() : VoiceAnswer();
}

}  // namespace

void StopAndRestoreLine(VoiceRecorder& recorder) {
    if (recorder.IsReady()) {
        recorder.Stop();
    }
    // A muted or silent analog input line is switched back on.
    if (recorder.GetLineControl(kAnalogSourceLine)) {
        recorder.SetLineControl(kAnalogSourceLine, false);
    }
}

void AddVoicePageRows(PageMessageTable& rows, VoiceRecorder& recorder, MainWindowHost& window) {
    rows.Add("Message.CTBJ", "|sss", [&recorder](const PageMessage& page) {
        StopVoiceRecording(recorder, page);
        return true;
    });
    const PageMessageTable::Handler start =
        LaterWithMainWindow(window, WM_MRDK_RECORD_START, [&recorder](const PageMessage&) {
            return [&recorder](MainWindowHost& host) { StartVoiceRecording(recorder, host); };
        });
    // Taken, as the render side's own messages are.
    rows.Add(kRecordStartMessage, "", [start](const PageMessage& page) {
        start(page);
        return true;
    });
}

void RouteVoiceWindowMessages(MessageRoutes& routes, VoiceRecorder& recorder) {
    routes.RouteWindowMessage(
        WM_MRDK_RECORD_STOP,
        [&recorder](MainWindowHost&, win::WPARAM, win::LPARAM) { StopAndRestoreLine(recorder); });
    routes.RouteWindowMessage(WM_MRDK_RECORD_FINISHED,
                              [&recorder](MainWindowHost& window, win::WPARAM, win::LPARAM) {
                                  recorder.UploadAnswer(AnswerToSend(window.GetWebClient()));
                              });
    routes.RouteWindowMessage(WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER,
                              [&recorder](MainWindowHost& window, win::WPARAM, win::LPARAM) {
                                  WebClient* client = window.GetWebClient();
                                  recorder.UploadAnswerThroughBrowser(
                                      client ? client->GetBrowser() : nullptr,
                                      AnswerToSend(client));
                              });
}

void MainVoiceRecorder::RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
    RouteVoiceWindowMessages(routes, *this);
    routes.AddPageRows(
        [this, &window](PageMessageTable& rows) { AddVoicePageRows(rows, *this, window); });
}

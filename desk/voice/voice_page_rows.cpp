#include "desk/voice/voice_page_rows.h"

#include <string>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "desk/browser/dom_page_message.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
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
    recorder.StopAndRestoreLine();
}

}  // namespace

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

void MainVoiceRecorder::RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
    VoiceRecorder::RouteMessages(routes, window);
    routes.AddPageRows(
        [this, &window](PageMessageTable& rows) { AddVoicePageRows(rows, *this, window); });
}

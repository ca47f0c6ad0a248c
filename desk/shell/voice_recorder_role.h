#pragma once

// The microphone and the spoken-answer recorder as the main window calls
// them. desk/voice implements it (MainVoiceRecorder).

#include <string>

#include "desk/browser/page_transfer.h"
#include "desk/shell/main_window_host.h"
#include "desk/shell/message_routes.h"
#include "platform/cef/cef_browser.h"
#include "platform/win/ui/types.h"

// The microphone and the spoken-answer recorder.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // The microphone set-up and the recorder, which reports to the main
    // window, at window start-up.
    virtual void InitDevices(win::HWND main_window) = 0;
    // A page's record button was pressed: the recording mark is set and,
    // when the recorder is ready, it records the spoken answer into `path`
    // (an ".mp3" path: MP3).
    virtual void StartRecording(const std::wstring& path) = 0;
    // The recorder is ready to record.
    virtual bool IsReady() = 0;
    // Stops a playback or ends a recording.
    virtual void Stop() = 0;
    // The mixer's line of the component type (kAnalogSourceLine, ...): true
    // when muted or at volume 0; and switched on (`on` false) or off.
    virtual bool GetLineControl(int component) = 0;
    virtual bool SetLineControl(int component, bool on) = 0;
    // WM_MRDK_RECORD_FINISHED: the recorded answer, as the main browser
    // client's pages describe it, goes to the service.
    virtual void UploadAnswer(const VoiceAnswer& answer) { (void)answer; }
    // WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER: the same through the main browser
    // (empty while there is none).
    virtual void UploadAnswerThroughBrowser(CefRefPtr<CefBrowser> main_browser,
                                            const VoiceAnswer& answer) {
        (void)main_browser;
        (void)answer;
    }
    // The window's messages WM_MRDK_RECORD_STOP, WM_MRDK_RECORD_FINISHED and
    // WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER and the pages' rows ("Message.CTBJ",
    // the record button's start), which the feature routes itself, beside
    // their work (desk/voice/voice_page_rows.h); none by default.
    virtual void RouteMessages(MessageRoutes& routes, MainWindowHost& window) {
        (void)routes;
        (void)window;
    }
};

// The mixer's component type of the analog source line.
inline constexpr int kAnalogSourceLine = 4;

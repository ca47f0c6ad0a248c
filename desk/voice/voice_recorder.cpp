/*
 * Implements the main window's recorder. InitDevices stores the window, sets up the mixer's
 * recording lines, initialises the record device and raises a quiet microphone; the destructor
 * puts that level back. StartRecording marks the device as recording and starts a stereo record to
 * the path. If the device is not ready or the start fails, it logs a warning and shows a message
 * box. Uploads go through the owned SoundUploads worker or, when a browser is given, through that
 * browser. The shared m_Telling flag keeps failure boxes to one at a time.
 */
#include "desk/voice/voice_recorder.h"

#include "common/logger/logger.h"
#include "desk/browser/web_client.h"
#include "desk/voice/mic_volume.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"

namespace {

constexpr wchar_t kRecordingNotStarted[] = L"无法开始录音，请检查麦克风是否已连接并可以使用。";
constexpr wchar_t kPromptCaption[] = L"提示";

}  // namespace

MainVoiceRecorder::~MainVoiceRecorder() {
    RestoreMicrophone();
}

void MainVoiceRecorder::InitDevices(win::HWND main_window) {
    m_MainWindow = main_window;
    m_Mixer.SetUpRecordingLines();
    m_RecordDevice.Init(main_window);
    RaiseMicrophone();
}

void MainVoiceRecorder::RaiseMicrophone() {
    CMicVolume volume;
    float before = 0.0f;
    if (!volume.GetMicLevel(&before)) {
        return;
    }
    unsigned percent = 0;
    volume.GetMicVolume(&percent);
    // The old level is kept only when a raise happened, so RestoreMicrophone does nothing for a
    // microphone already at or above kRaisedMicPercent or one whose level could not be read.
    if (percent < kRaisedMicPercent && volume.SetMicVolume()) {
        m_MicLevelBefore = before;
    }
}

void MainVoiceRecorder::RestoreMicrophone() {
    if (!m_MicLevelBefore) {
        return;
    }
    CMicVolume volume;
    float now = 0.0f;
    // A level someone changed since stays theirs.
    if (volume.GetMicLevel(&now) && now > kRaisedMicLevel - 0.005f &&
        now < kRaisedMicLevel + 0.005f) {
        volume.SetMicLevel(*m_MicLevelBefore);
    }
    m_MicLevelBefore.reset();
}

void MainVoiceRecorder::StartRecording(const std::wstring& path) {
    m_RecordDevice.m_Recording = 1;
    if (m_RecordDevice.m_Ready && m_RecordDevice.Recorder().StartRecord(kRecordStereo, path)) {
        return;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"the recording could not start (%ls)",
            m_RecordDevice.m_Ready ? L"the sound input or the encoder failed"
                                   : L"no sound input was found");
    TellRecordingNotStarted();
}

// After the page's message has been handled, not inside it; one box at a
// time however often the button is pressed meanwhile.
void MainVoiceRecorder::TellRecordingNotStarted() {
    if (*m_Telling) {
        return;
    }
    *m_Telling = true;
    // The task holds what it needs by value: it may run after this object.
    win::PostTask([owner = m_MainWindow, telling = m_Telling] {
        win::MessageBoxW(owner, kRecordingNotStarted, kPromptCaption,
                         win::MB_OK | win::MB_ICONWARNING);
        *telling = false;
    });
}

bool MainVoiceRecorder::IsReady() {
    return m_RecordDevice.m_Ready != 0;
}

void MainVoiceRecorder::Stop() {
    m_RecordDevice.Recorder().Stop();
}

bool MainVoiceRecorder::GetLineControl(int component) {
    return m_Mixer.GetLineControl(component);
}

bool MainVoiceRecorder::SetLineControl(int component, bool on) {
    return m_Mixer.SetLineControl(component, on);
}

void MainVoiceRecorder::UploadAnswer(const VoiceAnswer& answer) {
    UploadSoundsViaCurl(m_Uploads, answer);
}

void MainVoiceRecorder::UploadAnswerThroughBrowser(CefRefPtr<CefBrowser> main_browser,
                                                   const VoiceAnswer& answer) {
    if (main_browser) {
        UploadSoundsViaBrowser(main_browser, answer);
    }
}

#include "desk/voice/voice_recorder.h"

#include "desk/browser/web_client.h"
#include "desk/voice/mic_volume.h"

MainVoiceRecorder::~MainVoiceRecorder() {
    RestoreMicrophone();
}

void MainVoiceRecorder::InitDevices(win::HWND main_window) {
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
    if (m_RecordDevice.m_Ready) {
        m_RecordDevice.Recorder().StartRecord(kRecordStereo, path);
    }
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

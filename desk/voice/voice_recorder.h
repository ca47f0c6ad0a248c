#pragma once

// MainVoiceRecorder: the main window's voice recorder collaborator. It
// owns the record device (the recorder and its window), the input's mixer
// and the spoken-answer uploads, sets the microphone up when the window
// starts, and puts back what it changed on the system's mixer when it goes.

#include <memory>
#include <optional>

#include "desk/shell/voice_recorder_role.h"
#include "desk/voice/mixer.h"
#include "desk/voice/record_device.h"
#include "desk/voice/sound_upload.h"

class MainVoiceRecorder : public VoiceRecorder {
public:
    MainVoiceRecorder() = default;
    // Cancels the uploads still running and restores the mixer and the
    // microphone level.
    ~MainVoiceRecorder() override;

    void InitDevices(win::HWND main_window) override;
    void StartRecording(const std::wstring& path) override;
    bool IsReady() override;
    void Stop() override;
    bool GetLineControl(int component) override;
    bool SetLineControl(int component, bool on) override;
    void UploadAnswer(const VoiceAnswer& answer) override;
    void UploadAnswerThroughBrowser(CefRefPtr<CefBrowser> main_browser,
                                    const VoiceAnswer& answer) override;
    // The window's routes and the pages' rows (voice_page_rows.h).
    void RouteMessages(MessageRoutes& routes, MainWindowHost& window) override;

    CRecordDevice& Device() { return m_RecordDevice; }

private:
    // The microphone below 90 % is raised; its level before is kept.
    void RaiseMicrophone();
    void RestoreMicrophone();
    // Without a microphone (or with one that fails) the user is told that
    // nothing is recorded, instead of a silent answer.
    void TellRecordingNotStarted();

    // Uploads go before the device, the device before the mixer.
    CMixer m_Mixer;
    CRecordDevice m_RecordDevice;
    SoundUploads m_Uploads;
    std::optional<float> m_MicLevelBefore;
    win::HWND m_MainWindow = nullptr;
    // A box about a failed start is on its way or on the screen.
    std::shared_ptr<bool> m_Telling = std::make_shared<bool>(false);
};

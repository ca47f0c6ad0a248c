// What the pages' messages ask of the main window and the window hands on
// to the parts of the program that own the work: the voice recorder and the
// transfer windows (whose page helpers the pages' rows reach directly). A
// part that is not installed is skipped.

#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"

void MainFrame::StopVoiceRecording() {
    VoiceRecorder* recorder = GetMainFrameParts().recorder;
    if (!recorder) {
        return;
    }
    if (recorder->IsReady()) {
        recorder->Stop();
    }
    // A muted or silent analog input line is switched back on.
    if (recorder->GetLineControl(kAnalogSourceLine)) {
        recorder->SetLineControl(kAnalogSourceLine, false);
    }
}

void MainFrame::SetVideoRequest(const std::wstring& title, const std::wstring& url) {
    m_VideoTitle = title;
    m_VideoUrl = url;
}

void MainFrame::ShowUploadManager() {
    if (TransferWindows* transfers = GetMainFrameParts().transfers) {
        transfers->ShowUploadManager(m_hWnd, false, true);
    }
}

PageTransferHelpers* MainFrame::TransferHelpers() {
    return GetMainFrameParts().transfers;
}

// What the pages' messages ask of the main window (PageBindingTarget, the
// methods that are not the session's) and the window hands on to the parts
// of the program that own the work: the voice recorder, the transfer
// windows (whose page helpers the pages' rows reach directly), the native
// pages and the video pop-up. A part that is not installed is skipped.

#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "desk/mainwnd/main_frame.h"
#include "desk/shell/collaborators.h"

// A section page's record button was pressed: the spoken answer is
// recorded into the per-user data folder.
void MainFrame::StartVoiceRecording() {
    const std::wstring path = mirel::JoinPath(GetAppDataDir(), L"mr.mp3");
    if (m_WebClient) {
        m_WebClient->PendingVoiceAnswer().m_VoiceAnswerFile = path;
    }
    if (VoiceRecorder* recorder = m_Parts.recorder) {
        recorder->StartRecording(path);
    }
}

void MainFrame::StopVoiceRecording() {
    if (VoiceRecorder* recorder = m_Parts.recorder) {
        recorder->StopAndRestoreLine();
    }
}

// The pop-up's own page gives its flowers and buys its video through the
// pop-up, which closes and tells the main page itself.
void MainFrame::PlayVideo(const std::wstring& title, const std::wstring& url) {
    ShowVideoPopup(title, url);
}

void MainFrame::MarkIntroductionOpened() {
    m_IntroOpened = 1;
}

void MainFrame::SetSchoolPaperText(const std::string& text) {
    m_SchoolPaperText = text;
    m_SchoolPaperSet = 1;
}

void MainFrame::SetReturnUrl(const std::string& url) {
    OpenGrzxPage(false);
    m_ReturnUrlText = url;
    m_ReturnUrlSet = 1;
}

void MainFrame::ShowUploadManager() {
    if (TransferWindows* transfers = m_Parts.transfers) {
        transfers->ShowUploadManager(m_hWnd, false, true);
    }
}

PageTransferHelpers* MainFrame::TransferHelpers() {
    return m_Parts.transfers;
}

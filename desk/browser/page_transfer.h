#pragma once

// What the main window's pages hand to the transfer code through page
// messages: the next page download ("Dialog1") and the spoken answer
// ("Message.CTBJ", the record start). The main browser client keeps both
// (WebClient::PageDownload, WebClient::PendingVoiceAnswer); they are read
// and written on the program's UI thread only, so they take no lock. Paths
// are UTF-8 clean wide text, never a code page.

#include <string>

// The next page-started download: its folder, file name and match text
// (empty until "Dialog1"). The settings window's download-path field sets
// the folder too.
struct PageDownloadPlan {
    std::wstring m_DownloadFolder;
    std::wstring m_PageDownloadName;
    std::wstring m_PageDownloadMatch;
};

// The spoken answer waiting to be sent: the recording's path, and the
// member, question and held-time texts (UTF-8) that go with its upload.
// The member and question texts start as "1", the others empty. An upload
// takes a copy.
struct VoiceAnswer {
    std::wstring m_VoiceAnswerFile;
    std::string m_VoiceAnswerMid = "1";
    std::string m_VoiceAnswerErrqId = "1";
    std::string m_VoiceAnswerVoxTime;
};

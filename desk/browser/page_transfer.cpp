/*
 * Holds the page download plan and the spoken answer as globals. The Init functions reset them to
 * their starting values, and the Exit functions also release their storage.
 */
#include "desk/browser/page_transfer.h"

std::wstring g_PageDownloadName;
std::wstring g_DownloadFolder;
std::wstring g_PageDownloadMatch;

std::wstring g_VoiceAnswerFile;
std::string g_VoiceAnswerMid = "1";
std::string g_VoiceAnswerErrqId = "1";
std::string g_VoiceAnswerVoxTime;

void InitPageDownloadGlobals() {
    g_PageDownloadName.clear();
    g_DownloadFolder.clear();
    g_PageDownloadMatch.clear();
}

void ExitPageDownloadGlobals() {
    // Swapping with an empty string releases the buffer, which clear() may keep.
    std::wstring().swap(g_PageDownloadName);
    std::wstring().swap(g_DownloadFolder);
    std::wstring().swap(g_PageDownloadMatch);
}

void InitVoiceAnswerGlobals() {
    g_VoiceAnswerFile.clear();
    // The member and question texts go back to "1", but after ExitVoiceAnswerGlobals they stay
    // empty until this runs again.
    g_VoiceAnswerMid = "1";
    g_VoiceAnswerErrqId = "1";
    g_VoiceAnswerVoxTime.clear();
}

void ExitVoiceAnswerGlobals() {
    std::wstring().swap(g_VoiceAnswerFile);
    std::string().swap(g_VoiceAnswerMid);
    std::string().swap(g_VoiceAnswerErrqId);
    std::string().swap(g_VoiceAnswerVoxTime);
}

#pragma once

// What pages hand to the transfer code through page messages, kept in the
// program (browser) process and read and written on its UI thread only:
// the next page download ("Dialog1") and the spoken answer ("Message.CTBJ",
// the record start). Paths are UTF-8 clean wide text, never a code page.

#include <string>

// The next page-started download: its folder, file name and match text.
extern std::wstring g_PageDownloadName;
extern std::wstring g_DownloadFolder;
extern std::wstring g_PageDownloadMatch;

// The spoken answer: the recording's path, and the member, question and
// held-time texts (UTF-8) that go with its upload.
extern std::wstring g_VoiceAnswerFile;
extern std::string g_VoiceAnswerMid;
extern std::string g_VoiceAnswerErrqId;
extern std::string g_VoiceAnswerVoxTime;

// Start values (empty; "1" for the member and question texts) and their
// release at exit, each pair in one call.
void InitPageDownloadGlobals();
void ExitPageDownloadGlobals();
void InitVoiceAnswerGlobals();
void ExitVoiceAnswerGlobals();

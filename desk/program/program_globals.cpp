#include "desk/program/program_globals.h"

#include "desk/browser/page_transfer.h"
#include "desk/core/crash/crash_dump.h"
#include "desk/core/logger/logger.h"
#include "desk/core/net/file_downloader.h"

// Constant tables: built by the compiler, so no start-up order touches them.
const SubjectEntry g_SubjectTable10[10] = {
    {L"YW", L"语文"}, {L"SX", L"数学"}, {L"YY", L"英语"}, {L"WL", L"物理"}, {L"HX", L"化学"},
    {L"SW", L"生物"}, {L"DL", L"地理"}, {L"LS", L"历史"}, {L"KX", L"科学"}, {L"SP", L"思想品德"},
};

const SubjectEntry g_SubjectTable9[9] = {
    {L"YW", L"语文"}, {L"SX", L"数学"}, {L"YY", L"英语"}, {L"WL", L"物理"}, {L"HX", L"化学"},
    {L"SW", L"生物"}, {L"DL", L"地理"}, {L"LS", L"历史"}, {L"ZZ", L"政治"},
};

std::wstring g_CommandWord;
std::wstring& g_FirstArgument = g_CommandWord;

std::wstring FindSubjectName(const std::wstring& code) {
    for (const SubjectEntry& entry : g_SubjectTable9) {
        if (code == entry.code) {
            return entry.name;
        }
    }
    for (const SubjectEntry& entry : g_SubjectTable10) {
        if (code == entry.code) {
            return entry.name;
        }
    }
    return L"";
}

void InitProgramGlobals() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    g_CommandWord.clear();
    mirel::InstallCrashHandler();
    mirel::HttpFileDownloader::Init();
    InitPageDownloadGlobals();
    InitVoiceAnswerGlobals();
    // The registry of loggers exists from here on.
    GetLogger(L"MirelDesk");
}

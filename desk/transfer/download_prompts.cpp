#include "desk/transfer/download_prompts.h"

#include <mutex>
#include <vector>

#include "desk/core/logger/logger.h"
#include "desk/ui/gm_prompts_wnd.h"
#include "desk/ui/modal_turn.h"
#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"

const wchar_t kPromptBadFolder[] = L"下载路径不正确，请重新选择下载路径！";
const wchar_t kPromptNotWritable[] = L"当前目录没有写权限,请重新选择目录！";
const wchar_t kPromptBadLink[] = L"创建下载任务失败，服务器提供的下载链接错误！";
const wchar_t kPromptPathTooLong[] = L"下载路径过长，请重新选择下载路径！";
const wchar_t kPromptBadName[] = L"下载任务创建失败！";

namespace {

std::mutex g_last_lock;
std::wstring g_last_prompt;

struct Filter {
    const wchar_t* description;
    const wchar_t* pattern;
    std::vector<const wchar_t*> extensions;
};

const std::vector<Filter>& FiltersOf(SaveFilters filters) {
    static const std::vector<Filter> kBrowser = {
        {L"Mirel文件(.mr)", L"*.mr;", {L".mr", L".MR"}},
        {L"doc文件(.doc.docx)", L"*.doc;*.docx;", {L".docx", L".DOCX", L".doc", L".DOC"}},
        {L"pdf文件(.pdf)", L"*.pdf;", {L".pdf", L".PDF"}},
        {L"文本文件(.txt)", L"*.txt;", {L".txt", L".TXT"}},
        {L"所有文件(*.*)", L"*.*;", {}},
    };
    static const std::vector<Filter> kPage = {
        kBrowser[0],
        kBrowser[1],
        kBrowser[2],
        kBrowser[3],
        {L"ppt文件(.ppt.pptx)", L"*.ppt;*.pptx;", {L".ppt", L".pptx"}},
        {L"excel文件(.xls.xlsx)", L"*.xls;*.xlsx;", {L".xls", L".xlsx"}},
        kBrowser[4],
    };
    return filters == SaveFilters::kBrowser ? kBrowser : kPage;
}

std::wstring FilterText(SaveFilters filters) {
    std::wstring text;
    for (const Filter& f : FiltersOf(filters)) {
        text += f.description;
        text += L'\0';
        text += f.pattern;
        text += L'\0';
    }
    return text + L'\0';
}

}  // namespace

win::DWORD SaveDialogFlags(SaveFilters filters) {
    // The engine's downloads never ask about an existing file; the pages'
    // downloads do. Either way the chosen name is made free afterwards.
    if (filters == SaveFilters::kBrowser) {
        return win::OFN_EXPLORER | win::OFN_ENABLEHOOK | win::OFN_HIDEREADONLY;
    }
    return win::OFN_EXPLORER | win::OFN_OVERWRITEPROMPT | win::OFN_ENABLEHOOK;
}

void ShowDownloadPrompt(win::HWND owner, const wchar_t* text, bool warning) {
    {
        std::lock_guard<std::mutex> guard(g_last_lock);
        g_last_prompt = text;
    }
    LogWarn(GetLogger(L"MirelDesk"), L"download prompt: %ls", text);
    ModalTurn turn(std::wstring(L"the prompt \"") + text + L"\"");
    if (!turn.Taken()) {
        return;
    }
    GmPromptsWnd prompt(owner);
    prompt.CreatePrompt();
    turn.SetForward([window = prompt.GetHWND()] { win::SetForegroundWindow(window); });
    prompt.SetPromptText(win::WideToMultiByte(win::CodePage::Ansi, text).c_str());
    if (warning) {
        prompt.SetPromptIcon(L"file='upload/warring.png'");
    }
    prompt.ShowModal();
}

std::wstring LastDownloadPrompt() {
    std::lock_guard<std::mutex> guard(g_last_lock);
    return g_last_prompt;
}

int SaveFilterIndex(SaveFilters filters, const std::wstring& extension) {
    const std::vector<Filter>& table = FiltersOf(filters);
    for (size_t i = 0; i < table.size(); ++i) {
        for (const wchar_t* e : table[i].extensions) {
            if (extension == e) {
                return static_cast<int>(i + 1);
            }
        }
    }
    return static_cast<int>(table.size());
}

bool AskSavePath(win::HWND owner, SaveFilters filters, const std::wstring& proposed,
                 const std::wstring& extension, const std::wstring& initial_folder,
                 std::string* chosen) {
    ModalTurn turn(L"the Save dialog");
    if (!turn.Taken()) {
        return false;
    }
    turn.SetForward([] { win::PresentOpenDialog(win::DialogKind::kSaveFile); });
    std::vector<wchar_t> file(win::MAX_PATH, L'\0');
    proposed.copy(file.data(), std::min<size_t>(proposed.size(), win::MAX_PATH - 1));
    const std::wstring filter = FilterText(filters);
    const std::wstring default_extension = extension.empty() ? L"" : extension.substr(1);
    win::FileAttributeData data;
    const bool folder_exists = !initial_folder.empty() &&
                               win::GetFileAttributesEx(initial_folder, &data) &&
                               (data.attributes & win::FILE_ATTRIBUTE_DIRECTORY);
    win::OPENFILENAMEW ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<win::DWORD>(SaveFilterIndex(filters, extension));
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = win::MAX_PATH;
    ofn.lpstrInitialDir = folder_exists ? initial_folder.c_str() : nullptr;
    ofn.lpstrTitle = L"保存为";
    ofn.Flags = SaveDialogFlags(filters);
    ofn.lpstrDefExt = default_extension.empty() ? nullptr : default_extension.c_str();
    ofn.FlagsEx = win::OFN_EX_NOPLACESBAR;
    if (!win::GetSaveFileNameW(&ofn)) {
        return false;
    }
    *chosen = win::ToSystemPath(file.data());
    return !chosen->empty();
}

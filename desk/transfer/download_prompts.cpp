/*
 * Builds what the download routes show. This covers the fixed prompt strings, and the refusal and
 * folder prompts whose figures come from the page bounds' own constants. It also covers the Save
 * dialog's filters, flags and starting filter. One pair of static filter tables feeds both the
 * dialog's filter text and the 1-based index picked from an extension, so the two agree on
 * positions.
 */
#include "desk/transfer/download_prompts.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "desk/transfer/page_byte_budget.h"
#include "platform/win/ui/dialogs.h"

const wchar_t kPromptBadFolder[] = L"下载路径不正确，请重新选择下载路径！";
const wchar_t kPromptNotWritable[] = L"当前目录没有写权限,请重新选择目录！";
const wchar_t kPromptBadLink[] = L"创建下载任务失败，服务器提供的下载链接错误！";
const wchar_t kPromptPathTooLong[] = L"下载路径过长，请重新选择下载路径！";
const wchar_t kPromptBadName[] = L"下载任务创建失败！";

namespace {

std::wstring CountText(long long count) {
    // One is written as a word, as in "一分钟"; every other count, zero included, is written in
    // digits.
    return count == 1 ? L"一" : std::to_wstring(count);
}

// A span as the prompts say it: "一分钟", "24小时".
std::wstring SpanText(std::chrono::seconds span) {
    const long long seconds = span.count();
    // Largest whole unit first: 86400 gives "24小时", 60 gives "一分钟", 90 gives "90秒".
    if (seconds % 3600 == 0) {
        return CountText(seconds / 3600) + L"小时";
    }
    if (seconds % 60 == 0) {
        return CountText(seconds / 60) + L"分钟";
    }
    return CountText(seconds) + L"秒";
}

// A size as the prompts say it: "1GB".
std::wstring BytesText(uint64_t bytes) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    // Likewise 1<<30 gives "1GB", while 1.5 GiB is not a whole number of GiB and gives "1536MB".
    if (bytes % kGiB == 0) {
        return std::to_wstring(bytes / kGiB) + L"GB";
    }
    if (bytes % kMiB == 0) {
        return std::to_wstring(bytes / kMiB) + L"MB";
    }
    return std::to_wstring(bytes) + L"字节";
}

}  // namespace

std::wstring PageRefusalPrompt(PageRefusal why) {
    const std::wstring failed = L"下载任务创建失败！";
    switch (why) {
        case PageRefusal::kNone:
            return {};
        case PageRefusal::kBytesSpent:
            return failed + L"网页" + SpanText(PageByteBudget::kSpan) + L"内自动下载的文件已达到" +
                   BytesText(PageByteBudget::kBytesPerSpan) + L"的上限，请稍后再试。";
        case PageRefusal::kTooOften:
            return failed + L"网页在" + SpanText(PageAddBound::kSpan) +
                   L"内自动下载的文件太多，请稍后再试。";
        case PageRefusal::kTooManyWaiting:
            return failed + L"等待下载的文件太多，请等前面的文件下载完成后再试。";
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

std::wstring PreparedFolderPrompt(FolderProblem problem, const std::wstring& download_folder) {
    const std::wstring text = kPromptBadFolder;
    const std::wstring where = L"“" + download_folder + L"”";
    switch (problem) {
        case FolderProblem::kDownloadFolderGone:
            return text + L"下载文件夹" + where + L"不存在，请在设置里重新选择下载位置。";
        case FolderProblem::kNoneGiven:
            return text + L"没有填写保存的文件夹；文件可以保存在下载文件夹" + where +
                   L"或其中的文件夹里。";
        case FolderProblem::kOutside:
            // Goes on to the shared text after the switch, which any value outside the named cases
            // also gets.
            break;
    }
    return text + L"文件只能保存在下载文件夹" + where + L"或其中已有的文件夹里。";
}

namespace {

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
    // Reuses the browser table's first four entries and its catch-all, which stays last; the two
    // added types name only lower-case extensions.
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

}  // namespace

std::wstring SaveFilterText(SaveFilters filters) {
    std::wstring text;
    for (const Filter& f : FiltersOf(filters)) {
        text += f.description;
        // Each piece ends with a NUL and one more NUL closes the list, the double-NUL form the
        // Win32 common dialog expects; a std::wstring keeps the embedded NULs.
        text += L'\0';
        text += f.pattern;
        text += L'\0';
    }
    return text + L'\0';
}

win::DWORD SaveDialogFlags(SaveFilters filters) {
    // The engine's downloads never ask about an existing file; the pages'
    // downloads do. Either way the chosen name is made free afterwards.
    if (filters == SaveFilters::kBrowser) {
        return win::OFN_EXPLORER | win::OFN_ENABLEHOOK | win::OFN_HIDEREADONLY;
    }
    return win::OFN_EXPLORER | win::OFN_OVERWRITEPROMPT | win::OFN_ENABLEHOOK;
}

int SaveFilterIndex(SaveFilters filters, const std::wstring& extension) {
    const std::vector<Filter>& table = FiltersOf(filters);
    for (size_t i = 0; i < table.size(); ++i) {
        for (const wchar_t* e : table[i].extensions) {
            if (extension == e) {
                // Positions count from 1: ".pptx" sits at index 4 of the page table, so 5 is
                // returned. The catch-all lists no extensions, so only the fallback below reaches
                // it.
                return static_cast<int>(i + 1);
            }
        }
    }
    // table.size() is the catch-all's 1-based position: 5 for the browser table, 7 for the page
    // table.
    return static_cast<int>(table.size());
}

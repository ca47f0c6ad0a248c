/*
 * Finds a free local name for a download. A name is free only when neither it nor its ".temp"
 * partial file exists, tested with lstat, so even a link whose target is gone counts as taken. A
 * taken name gets "(N)" and a new extension, with N counting up from 1. PrepareDownloadFileName
 * picks that extension from a table of lower- and upper-case pairs, MakeUniqueMrFileName always
 * uses ".mr", and both write the result back into the caller's string.
 */
#include "common/net/file_naming.h"

#include <sys/stat.h>

#include <iterator>
#include <regex>

#include "platform/win/files.h"

namespace mirel {

namespace {

// A name whose ".temp" partial file exists is taken, so the name of an unfinished download is not
// handed out again.
bool IsFreeName(const std::wstring& path) {
    return !FindFileExists(path) && !FindFileExists(path + L".temp");
}

// The path without the extension of its last component (the whole path
// when that component has no dot).
std::wstring PathStem(const std::wstring& path) {
    size_t slash = path.rfind(L'/');
    size_t dot = path.rfind(L'.');
    // A dot before the last slash belongs to a folder: "a.b/c" keeps its whole path, while "a/c.x"
    // becomes "a/c".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        return path;
    }
    return path.substr(0, dot);
}

std::wstring FirstFreeName(std::wstring& path, const std::wstring& extension) {
    if (IsFreeName(path)) {
        return path;
    }
    const std::wstring stem = PathStem(path);
    // N has no upper bound; the loop ends only at the first free candidate, e.g. "a/c.PDF" with
    // "a/c.PDF" and "a/c(1).pdf" taken gives "a/c(2).pdf".
    for (unsigned long n = 1;; ++n) {
        std::wstring candidate = stem + L"(" + std::to_wstring(n) + L")" + extension;
        if (IsFreeName(candidate)) {
            path = candidate;
            return path;
        }
    }
}

}  // namespace

bool FindFileExists(const std::wstring& path) {
    struct stat info;
    return !path.empty() && lstat(win::ToSystemPath(path).c_str(), &info) == 0;
}

std::wstring MakeUniqueMrFileName(std::wstring& path) {
    return FirstFreeName(path, L".mr");
}

std::wstring PrepareDownloadFileName(std::wstring& path) {
    static const wchar_t* const kExtensions[] = {
        L"pdf", L"PDF", L"doc", L"DOC", L"docx", L"DOCX", L"pptx", L"PPTX", L"mr",
        L"MR",  L"ppt", L"PPT", L"xls", L"XLS",  L"xlsx", L"XLSX", L"txt",  L"TXT"};
    size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos ? name : name.substr(dot + 1);
    // Even entries hold the lower-case spelling and odd ones the upper-case one, so the step of 2
    // tests one pair at a time; a mixed case such as "Pdf" matches no pair.
    for (size_t i = 0; i < std::size(kExtensions); i += 2) {
        if (extension == kExtensions[i] || extension == kExtensions[i + 1]) {
            return FirstFreeName(path, L"." + std::wstring(kExtensions[i]));
        }
    }
    return path;
}

bool RegexMatch(const std::wstring& text, const std::wstring& pattern) {
    try {
        return std::regex_match(text, std::wregex(pattern, std::regex::ECMAScript));
    } catch (const std::regex_error&) {
        return false;
    }
}

}  // namespace mirel

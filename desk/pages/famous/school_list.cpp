/*
 * Helpers for the school list's display and its on-disk area cache: removing "<p>" marks from
 * text, placing a tile's paper count by its number of digits, and writing and reading cached text
 * in the "main" folder under the app data folder, stored with CRLF line ends and read back with LF
 * ones.
 */
#include "desk/pages/famous/school_list.h"

#include <cstdlib>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "platform/win/files.h"

namespace famous {

namespace {

// Rows go up by digit count, and LayoutForPaperCount takes the first whose `below` exceeds the
// count.
struct CountRow {
    int below;  // K below this
    int count_width;
    int count_left;
    int last_left;
};

// By the number of digits; 10000 and more keep the skin's layout.
constexpr CountRow kCountRows[] = {
    {10, 15, 333, 348},
    {100, 30, 333, 363},
    {1000, 40, 333, 373},
    {10000, 45, 333, 378},
};
constexpr int kCountTop = 28;
constexpr int kLastWidth = 40;

// Each "\n" becomes "\r\n", so "a\nb" is written as "a\r\nb"; FromCrLf undoes this on reading.
std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string FromCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '\r' is dropped only when a '\n' follows it; a lone '\r' is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::wstring StripParagraphTags(const std::wstring& text) {
    // One pass that copies what lies between the marks: erasing each mark in
    // place moved the rest of a long text once a mark.
    static const std::wstring kTag = L"<p>";
    std::wstring out;
    out.reserve(text.size());
    std::size_t copied = 0;
    // Each search starts after the last mark, so "<p><p>x" gives "x".
    for (std::size_t at = text.find(kTag); at != std::wstring::npos; at = text.find(kTag, copied)) {
        out.append(text, copied, at - copied);
        copied = at + kTag.size();
    }
    out.append(text, copied, std::wstring::npos);
    return out;
}

PaperCountLayout LayoutForPaperCount(const std::string& paper_count) {
    PaperCountLayout layout;
    // Read as the C library reads a number: leading digits, 0 for none.
    const long count = std::strtol(paper_count.c_str(), nullptr, 10);
    // Text with no leading digits reads as 0, so "" and "abc" hide the count like "0" does.
    if (count == 0) {
        layout.kind = PaperCountLayout::kHidden;
        return layout;
    }
    // For example, "250" fails the rows for 10 and 100 and matches the one for 1000: width 40,
    // left 333, last left 373. A negative count or one of 10000 or more matches no row and keeps
    // the default layout.
    for (const CountRow& row : kCountRows) {
        if (count > 0 && count < row.below) {
            layout.kind = PaperCountLayout::kPlaced;
            layout.count_width = row.count_width;
            layout.count_left = row.count_left;
            layout.last_width = kLastWidth;
            layout.last_left = row.last_left;
            layout.top = kCountTop;
            return layout;
        }
    }
    return layout;
}

std::wstring AreaCachePath(const std::wstring& file) {
    return GetAppDataDir() + L"/main/" + file;
}

bool WriteAreaCache(const std::string& text, const std::wstring& file) {
    const std::wstring folder = GetAppDataDir() + L"/main";
    if (!win::CreateDirectoryTree(folder)) {
        return false;
    }
    return win::WriteFileAtomic(AreaCachePath(file), ToCrLf(text));
}

std::string ReadAreaCache(const std::wstring& file) {
    std::string bytes;
    // A missing or unreadable cache reads as "".
    if (!win::ReadWholeFile(AreaCachePath(file), &bytes)) {
        return "";
    }
    return FromCrLf(bytes);
}

}  // namespace famous

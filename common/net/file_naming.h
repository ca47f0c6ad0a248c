#pragma once

#include <string>

namespace mirel {

// True when an entry (file, folder or link) exists at the path.
bool FindFileExists(const std::wstring& path);

// Makes the path free in place and returns it: unchanged when neither the
// file nor its partial download (path + ".temp") exists, else the first free
// "name(N).mr" beside it (N = 1, 2, ...), whatever the path's extension was.
std::wstring MakeUniqueMrFileName(std::wstring& path);

// The same search keeping the path's own extension (lower-cased) for pdf,
// doc, docx, pptx, mr, ppt, xls, xlsx and txt in lower or upper case; any
// other path is returned unchanged without a test.
std::wstring PrepareDownloadFileName(std::wstring& path);

// True when the whole text matches the ECMAScript pattern; an invalid
// pattern matches nothing.
bool RegexMatch(const std::wstring& text, const std::wstring& pattern);

}  // namespace mirel

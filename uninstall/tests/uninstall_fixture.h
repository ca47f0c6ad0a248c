#pragma once

// Test helpers of the uninstaller: paths between the tests' narrow strings
// and the routines' wide ones, small file-system builders, the log's text
// and a product folder laid out as the install step lays it out.

#include <string>
#include <vector>

#include "platform/win/ui/types.h"

namespace mirel::uninstall::test {

std::wstring W(const std::string& path);
void MakeFolder(const std::string& path);
void MakeLink(const std::string& target, const std::string& link);
bool Exists(const std::string& path);  // without following a final link
bool IsLink(const std::string& path);

// A left click at a point of a window's client area, as the mouse gives it.
void ClickAt(win::HWND hwnd, int x, int y);

// A stand-in for the desktop's opener: "<root>/bin/xdg-open", which writes
// its argument count and arguments, one a line, to `notes`. Returns the
// folder to put first in PATH.
std::string InstallFakeOpener(const std::string& root, const std::string& notes);

// The uninstall log as text (its UTF-16LE decoded, byte-order mark
// checked); empty when there is none.
std::wstring ReadLog();

// A product laid out under `<root>/prefix`: the program folder lib/mirel
// with MirelDesk, MirelUni, a skin file and a library, the menu entry and
// the MIME type under share/, and the record listing them.
struct FakeInstall {
    explicit FakeInstall(const std::string& root);

    // Writes the record with these lines after its first line and the end
    // line that counts their files.
    void WriteRecord(const std::vector<std::string>& lines) const;
    // The record as the install step writes it.
    void WriteStandardRecord() const;

    std::string prefix;
    std::string location;  // prefix + "/lib/mirel"
    std::vector<std::string> programFiles;
    std::vector<std::string> shareFiles;
};

}  // namespace mirel::uninstall::test

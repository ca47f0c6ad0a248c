/*
 * Locates and reads the program's error page.
 */
#include "desk/browser/error_page.h"

#include <fstream>

#include "platform/win/files.h"
#include "platform/win/folders.h"

std::wstring ErrorPagePath() {
    return win::GetModuleFolder() + L"/erroinfo/erroinfo.html";
}

std::string ReadErrorPage(const std::wstring& path) {
    std::string page;
    std::ifstream file(win::ToSystemPath(path));
    // Each line is re-ended with '\n', so a last line without one gains one; a file that does not
    // open yields empty text.
    for (std::string line; std::getline(file, line);) {
        page += line;
        page += '\n';
    }
    return page;
}

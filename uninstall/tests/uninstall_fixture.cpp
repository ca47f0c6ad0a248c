/*
 * Helpers that build the uninstaller tests' file system and read back what the programs leave. The
 * builders fail the running test through gtest assertions. Exists and IsLink use lstat, so a link
 * is judged as itself, not by its target. ReadLog turns the UTF-16LE log into wide text.
 * FakeInstall's constructor lays out real files under the prefix, and the record writers then list
 * those same paths in the program folder it made.
 */
#include "uninstall/tests/uninstall_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win/files.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "uninstall/uninstall_log.h"

namespace mirel::uninstall::test {

std::wstring W(const std::string& path) {
    return win::FromSystemPath(path);
}

void MakeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // An ASSERT in a void helper ends only this helper; the calling test goes on unless it checks
    // for fatal failures.
    ASSERT_FALSE(error) << path;
}

void MakeLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

bool Exists(const std::string& path) {
    struct stat info;
    // lstat does not follow the last link, so a dangling link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

bool IsLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void ClickAt(win::HWND hwnd, int x, int y) {
    win::LPARAM at = win::MAKELPARAM(x, y);
    // Each message is sent, not posted, so the window has handled the move, press and release
    // before ClickAt returns.
    win::SendMessageW(hwnd, win::WM_MOUSEMOVE, 0, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessageW(hwnd, win::WM_LBUTTONUP, 0, at);
}

std::string InstallFakeOpener(const std::string& root, const std::string& notes) {
    const std::string bin = root + "/bin";
    MakeFolder(bin);
    // Written aside and renamed, so a reader never sees half the notes.
    mirel::test::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" +
                                                  notes + ".part'\nmv '" + notes + ".part' '" +
                                                  notes + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    return bin;
}

std::wstring ReadLog() {
    std::string bytes = mirel::test::ReadFile(LogFilePath());
    // A file shorter than two bytes or without the FF FE mark reads as empty, the same as no log.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
        return L"";
    }
    std::wstring text;
    // An odd trailing byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        // A high surrogate joins the next unit: D83D then DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            unsigned low = static_cast<unsigned char>(bytes[i + 2]) |
                           (static_cast<unsigned char>(bytes[i + 3]) << 8);
            text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

FakeInstall::FakeInstall(const std::string& root)
    : prefix(root + "/prefix"), location(prefix + "/lib/mirel") {
    programFiles = {location + "/MirelDesk", location + "/MirelUni", location + "/libGrablet.so",
                    location + "/skin/MirelDesk/main_frame.xml",
                    location + "/skin/MirelDesk/common/close.png"};
    shareFiles = {prefix + "/share/applications/mirel-desk.desktop",
                  prefix + "/share/mime/packages/mirel-reader.xml"};
    for (const std::string& file : programFiles) {
        // The text up to the last '/' is the file's folder.
        MakeFolder(file.substr(0, file.rfind('/')));
        mirel::test::WriteFile(file, "bytes of " + file);
    }
    for (const std::string& file : shareFiles) {
        MakeFolder(file.substr(0, file.rfind('/')));
        mirel::test::WriteFile(file, "[Desktop Entry]\n");
    }
}

void FakeInstall::WriteRecord(const std::vector<std::string>& lines) const {
    std::string text = "MirelUninstallRecord 1\n";
    size_t files = 0;
    for (const std::string& line : lines) {
        text += line + "\n";
        // Only lines starting with "file=" are counted; the standard record's 5 program and 2
        // share files give "end=7".
        files += line.rfind("file=", 0) == 0 ? 1 : 0;
    }
    mirel::test::WriteFile(location + "/uninstall.record",
                           text + "end=" + std::to_string(files) + "\n");
}

void FakeInstall::WriteStandardRecord() const {
    std::vector<std::string> lines{"location=" + location, "prefix=" + prefix};
    for (const std::string& file : programFiles) {
        lines.push_back("file=" + file);
    }
    for (const std::string& file : shareFiles) {
        lines.push_back("file=" + file);
    }
    WriteRecord(lines);
}

}  // namespace mirel::uninstall::test

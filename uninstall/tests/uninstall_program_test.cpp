// MirelUni as users run it: installed with the product into a prefix by the
// install step, started from its menu entry, driven through its real
// windows on the display, next to a running MirelDesk of that install and a
// namesake elsewhere; and started on records made to do harm.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/files.h"
#include "platform/win/mutex.h"
#include "platform/win/process.h"
#include "platform/win/spawn.h"
#include "platform/win/ui/window.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"
#include "uninstall/path_checks.h"
#include "uninstall/tests/uninstall_fixture.h"
#include "uninstall/uninstall_app.h"
#include "uninstall/uninstall_record.h"

extern char** environ;

namespace mirel::uninstall {
namespace {

using mirel::test::Poll;
using mirel::test::ReadFile;
using mirel::test::TestHome;
using mirel::test::WriteFile;
using test::ClickAt;
using test::Exists;
using test::MakeFolder;
using test::MakeLink;
using test::W;

// Where the program test clicks: the centres of the skins' buttons in
// window coordinates (the pages lie below the 36-pixel caption).
constexpr int kUninstallButtonX = 454, kUninstallButtonY = 36 + 232;
constexpr int kYesButtonX = 196, kYesButtonY = 144;
constexpr int kNoButtonX = 292, kNoButtonY = 144;

// Runs a tool to its end; its exit code, -1 when it could not run.
int RunTool(const std::vector<std::string>& args, std::string* output) {
    std::string command;
    for (const std::string& arg : args) {
        command += "'" + arg + "' ";
    }
    command += "2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output->append(buffer, n);
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The install step of the build into a prefix; its exit code.
int InstallInto(const std::string& prefix, std::string* log) {
    return RunTool({MIREL_CMAKE_COMMAND, "--install", MIREL_BUILD_DIR, "--prefix", prefix}, log);
}

// A message as it reads, wherever CMake broke its lines: every run of
// white space one space.
std::string AsItReads(const std::string& log) {
    std::string text;
    for (char c : log) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            text += c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    return text;
}

bool ProcessAlive(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

void KillAndReap(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

class UninstallProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no display";
        }
        setenv("HOME", home_.Root().c_str(), 1);
        // Every program the test runs, also those the desktop's launcher
        // starts, writes what a sanitizer finds into a file of its own here,
        // so that a report is seen also when the test ends the program (or
        // the program ends itself) before the report is out. The engine and
        // the desktop libraries keep memory until exit: no leak checks.
        MakeFolder(sanitizerLogs_);
        asanOptions_ = "detect_leaks=0:log_path=" + sanitizerLogs_ + "/asan";
        setenv("ASAN_OPTIONS", asanOptions_.c_str(), 1);
        const char* ubsan = std::getenv("UBSAN_OPTIONS");
        const std::string ubsanOptions = std::string(ubsan ? ubsan : "") +
                                         (ubsan && *ubsan ? ":" : "") +
                                         "log_path=" + sanitizerLogs_ + "/ubsan";
        setenv("UBSAN_OPTIONS", ubsanOptions.c_str(), 1);
        unsetenv("LSAN_OPTIONS");
        prefix_ = home_.Root() + "/install root";
        programDir_ = prefix_ + "/lib/mirel";
        std::string log;
        ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
        ASSERT_TRUE(ParseUninstallRecord(ReadFile(programDir_ + "/uninstall.record"), &record_));
        // The desktop's opener, a stand-in that notes its arguments.
        const std::string bin = test::InstallFakeOpener(home_.Root(), opened_);
        path_ = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    }

    void TearDown() override {
        for (pid_t pid : started_) {
            KillAndReap(pid);
        }
        if (DIR* dir = opendir(sanitizerLogs_.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.') {
                    ADD_FAILURE() << "a sanitizer's report of a program the test ran:\n"
                                  << ReadFile(sanitizerLogs_ + "/" + entry->d_name);
                }
            }
            closedir(dir);
        }
    }

    // Starts a program with the test's environment and these changes.
    pid_t Start(const std::string& program, std::vector<std::string> args,
                const std::map<std::string, std::string>& changes = {}) {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            size_t eq = entry.find('=');
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        vars["PATH"] = path_;
        vars["MIREL_SERVICE_ROOT"] = service_.BaseUrl();
        for (const auto& [name, value] : changes) {
            vars[name] = value;
        }
        std::vector<std::string> env;
        for (const auto& [name, value] : vars) {
            env.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0)
            << program;
        started_.push_back(pid);
        return pid;
    }

    // The exit code of a started program, -1 on time-out.
    int WaitForExit(pid_t pid, int timeout_ms = 30000) {
        int status = 0;
        if (!Poll([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms)) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The command the uninstaller's menu entry runs, its Exec key read as
    // the desktop reads it: the key's string escapes, then the arguments,
    // each plain or in double quotes with \", \`, \$ and \\ escaped, and "%%"
    // for "%".
    std::vector<std::string> MenuEntryCommand() {
        const std::string entry = ReadFile(prefix_ + "/share/applications/mirel-uninstall.desktop");
        const size_t exec = entry.find("\nExec=");
        if (exec == std::string::npos) {
            return {};
        }
        const std::string raw = entry.substr(exec + 6, entry.find('\n', exec + 6) - exec - 6);
        std::string value;
        const std::map<char, char> escapes = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}};
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const char next = raw[++i];
                value += escapes.count(next) ? escapes.at(next) : next;
            } else {
                value += raw[i];
            }
        }
        std::vector<std::string> args;
        std::string arg;
        bool quoted = false, any = false;
        for (size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (quoted && c == '\\' && i + 1 < value.size()) {
                arg += value[++i];
            } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
                arg += value[++i];
            } else if (c == '"') {
                quoted = !quoted;
                any = true;
            } else if (c == ' ' && !quoted) {
                if (any || !arg.empty()) {
                    args.push_back(arg);
                }
                arg.clear();
                any = false;
            } else {
                arg += c;
            }
        }
        if (any || !arg.empty()) {
            args.push_back(arg);
        }
        return args;
    }

    // Starts what the uninstaller's menu entry runs.
    pid_t StartMenuEntry(const std::map<std::string, std::string>& changes = {}) {
        std::vector<std::string> command = MenuEntryCommand();
        if (command.empty()) {
            ADD_FAILURE() << "no menu entry";
            return -1;
        }
        const std::string program = command.front();
        command.erase(command.begin());
        return Start(program, command, changes);
    }

    std::vector<std::string> WorkFolders() {
        std::vector<std::string> found;
        if (DIR* dir = opendir(home_.Tmp().c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::string(entry->d_name).rfind("{0E281CEE", 0) == 0) {
                    found.push_back(home_.Tmp() + "/" + entry->d_name);
                }
            }
            closedir(dir);
        }
        return found;
    }

    win::HWND WaitForWindow(const wchar_t* className, int timeout_ms = 30000) {
        win::HWND found = nullptr;
        Poll(
            [&] {
                found = win::FindWindowW(className, nullptr);
                return found && win::IsWindowVisible(found);
            },
            timeout_ms);
        return found;
    }

    // A window of another process can show a moment before its skin has laid
    // out the buttons, and a click then meets nothing: click again, now and
    // then, until done() holds.
    bool ClickUntil(win::HWND window, int x, int y, const std::function<bool()>& done) {
        return Poll(
            [&] {
                if (done()) {
                    return true;
                }
                ClickAt(window, x, y);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return false;
            },
            30000);
    }

    bool ClickUntilGone(win::HWND window, int x, int y) {
        return ClickUntil(window, x, y, [window] { return !win::IsWindowVisible(window); });
    }

    // The wizard's uninstall button, then its finish button in the same
    // place (or Enter, which does nothing before the finish page), until the
    // wizard has gone.
    bool RunWizardToItsEnd(win::HWND wizard) {
        return ClickUntil(wizard, kUninstallButtonX, kUninstallButtonY, [wizard] {
            win::PostMessageW(wizard, win::WM_KEYDOWN, win::VK_RETURN, 0);
            return !win::IsWindow(wizard);
        });
    }

    // The uninstall as a user runs it: the menu entry's program, yes to
    // closing the running programs when asked, the uninstall button, then Enter until the wizard
    // has gone and its copy has removed its work folder. False when no wizard showed or it did not
    // end.
    bool UninstallFromMenu(bool confirmClose = false) {
        pid_t first = StartMenuEntry();
        if (WaitForExit(first) != 0) {
            return false;
        }
        if (confirmClose) {
            win::HWND question = WaitForWindow(L"InstallMessageBoxWnd");
            if (!question || !ClickUntilGone(question, kYesButtonX, kYesButtonY)) {
                return false;
            }
        }
        win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
        if (!wizard) {
            return false;
        }
        return RunWizardToItsEnd(wizard) && Poll([&] { return WorkFolders().empty(); }, 10000);
    }

    bool AllRecordedFilesExist() {
        for (const std::string& file : record_.files) {
            if (!Exists(file)) {
                ADD_FAILURE() << file << " is gone";
                return false;
            }
        }
        return true;
    }

    TestHome home_;
    mirel::test::TestService service_;
    const std::string sanitizerLogs_ = home_.Root() + "/sanitizer";
    std::string asanOptions_;
    std::string prefix_;
    std::string programDir_;
    std::string path_;
    const std::string opened_ = home_.Root() + "/opened.txt";
    UninstallRecord record_;
    std::vector<pid_t> started_;
};

TEST_F(UninstallProgram, RemovesTheInstallFromItsMenuEntryAndLeavesEverythingElse) {
    ASSERT_TRUE(service_.Running());
    // Planted beside the product and outside it; links out of the product
    // folder and out of the user's data folder.
    const std::string outside = home_.Root() + "/outside";
    MakeFolder(outside);
    WriteFile(outside + "/kept.txt", "the user's");
    WriteFile(programDir_ + "/planted.txt", "the user's");
    MakeLink(outside, programDir_ + "/skin/link-out");
    const std::string data = home_.DataHome();
    MakeFolder(data + "/Mirel/main");
    WriteFile(data + "/Mirel/main/.cookies", "x");
    MakeLink(outside, data + "/Mirel/link-out");
    // A paper an earlier version downloaded into the data folder.
    MakeFolder(data + "/Mirel/download");
    WriteFile(data + "/Mirel/download/paper.mr", "downloaded");
    MakeFolder(home_.Root() + "/config/autostart");
    WriteFile(home_.Root() + "/config/autostart/mrdk.desktop", "[Desktop Entry]\n");
    ASSERT_NE(ReadFile(prefix_ + "/share/mime/globs2").find("application/x-mirel-document"),
              std::string::npos);

    // The install's MirelDesk, and a program called MirelDesk elsewhere.
    pid_t desk = Start(programDir_ + "/MirelDesk", {});
    ASSERT_NE(WaitForWindow(L"MRDKUIMainFrame"), nullptr) << "the installed MirelDesk runs";
    const std::string elsewhere = home_.Root() + "/elsewhere";
    MakeFolder(elsewhere);
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(elsewhere + "/MirelDesk"), true));
    pid_t namesake = Start(elsewhere + "/MirelDesk", {"120"});

    const std::vector<std::string> command = MenuEntryCommand();
    ASSERT_EQ(command.size(), 7u);
    EXPECT_EQ(command[4], programDir_ + "/MirelUni");
    EXPECT_EQ(command[5], programDir_);
    EXPECT_EQ(command[6], prefix_ + "/share/applications/mirel-uninstall.desktop");
    pid_t first = StartMenuEntry();
    EXPECT_EQ(WaitForExit(first), 0) << "the first stage ends once the copy runs";

    // The copy asks to close the running programs: yes.
    win::HWND question = WaitForWindow(L"InstallMessageBoxWnd");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(win::GetWindowTextString(question), L"MessageBoxWnd");
    ASSERT_TRUE(ClickUntilGone(question, kYesButtonX, kYesButtonY));
    EXPECT_TRUE(Poll([&] { return !ProcessAlive(desk); }, 10000)) << "the install's MirelDesk ends";

    win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(win::GetWindowTextString(wizard), L"卸载MirelDesk");
    std::vector<std::string> work = WorkFolders();
    ASSERT_EQ(work.size(), 1u);
    struct stat info;
    ASSERT_EQ(stat(work[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the work folder is private";
    win::DWORD owner = 0;
    win::GetWindowThreadProcessId(wizard, &owner);
    char exe[4096] = {};
    ASSERT_GT(readlink(("/proc/" + std::to_string(owner) + "/exe").c_str(), exe, sizeof exe - 1),
              0);
    EXPECT_EQ(std::string(exe), work[0] + "/~tempUnMRDK") << "the wizard runs from the copy";
    ASSERT_TRUE(ClickUntil(wizard, kUninstallButtonX, kUninstallButtonY,
                           [&] { return !Exists(programDir_ + "/MirelDesk"); }));
    // Enter finishes once the finish page shows; before that it does nothing.
    ASSERT_TRUE(Poll(
        [&] {
            win::PostMessageW(wizard, win::WM_KEYDOWN, win::VK_RETURN, 0);
            return !win::IsWindow(wizard);
        },
        30000));
    ASSERT_TRUE(Poll([&] { return WorkFolders().empty(); }, 10000))
        << "the copy removes its work folder with itself";

    for (const std::string& file : record_.files) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_FALSE(Exists(programDir_ + "/uninstall.record"));
    EXPECT_EQ(ReadFile(prefix_ + "/share/mime/globs2").find("application/x-mirel-document"),
              std::string::npos)
        << "the MIME type is gone";
    EXPECT_EQ(ReadFile(prefix_ + "/share/applications/mimeinfo.cache").find("mirel-"),
              std::string::npos);
    EXPECT_EQ(ReadFile(programDir_ + "/planted.txt"), "the user's");
    EXPECT_TRUE(test::IsLink(programDir_ + "/skin/link-out"));
    EXPECT_EQ(ReadFile(outside + "/kept.txt"), "the user's");
    EXPECT_FALSE(Exists(data + "/Mirel/main"));
    EXPECT_FALSE(Exists(data + "/Mirel/link-out"));
    EXPECT_EQ(ReadFile(data + "/Mirel/download/paper.mr"), "downloaded");
    EXPECT_FALSE(Exists(home_.Root() + "/config/autostart/mrdk.desktop"));
    EXPECT_TRUE(ProcessAlive(namesake)) << "a MirelDesk elsewhere lives on";
    Poll([&] { return Exists(opened_); }, 5000);
    EXPECT_EQ(ReadFile(opened_), "1\n" + service_.BaseUrl() + "/\n");
    EXPECT_NE(test::ReadLog().find(L"begin to uninstall path = " + W(programDir_)),
              std::wstring::npos);
}

TEST_F(UninstallProgram, HostileRecordsRemoveNothingAndSayWhy) {
    const std::string skin = programDir_ + "/skin/MirelUninstallSkin";
    const std::string bare = home_.Root() + "/bare";
    MakeFolder(bare);
    const std::string prefix = "prefix=" + prefix_;
    const std::string file = "file=" + programDir_ + "/MirelDesk";
    struct Case {
        std::vector<std::string> lines;
        std::wstring reason;
    };
    const Case cases[] = {
        {{"location=/", "prefix=/", "file=/etc/hostname"}, L"安装位置“/”是系统文件夹或主文件夹"},
        {{"location=" + home_.Root(), "prefix=/", "file=" + home_.Root() + "/outside"},
         L"是系统文件夹或主文件夹"},
        {{"location=" + bare, prefix, file}, L"中没有MirelDesk的程序"},
        {{"MirelDesk uninstall"}, L"卸载记录已损坏"},
    };
    for (const Case& c : cases) {
        std::string text = "MirelUninstallRecord 1\n";
        size_t files = 0;
        for (const std::string& line : c.lines) {
            text += line + "\n";
            files += line.rfind("file=", 0) == 0 ? 1 : 0;
        }
        text += "end=" + std::to_string(files) + "\n";
        WriteFile(programDir_ + "/uninstall.record", text);
        // The second stage as the copy runs it, off-screen: the message box
        // answers at once.
        pid_t second =
            Start(programDir_ + "/MirelUni", {skin, programDir_}, {{"MIREL_UI_HEADLESS", "1"}});
        EXPECT_EQ(WaitForExit(second), 2) << c.lines[0];
        std::wstring log = test::ReadLog();
        EXPECT_NE(log.find(L"[Failed] 无法卸载MirelDesk："), std::wstring::npos);
        EXPECT_NE(log.find(c.reason), std::wstring::npos) << c.lines[0];
        EXPECT_TRUE(AllRecordedFilesExist()) << c.lines[0];
        EXPECT_TRUE(Exists(programDir_ + "/uninstall.record"));
    }
    EXPECT_TRUE(Exists("/etc/hostname"));
}

TEST_F(UninstallProgram, AnInstallUnderAFolderWhoseNameIsNotUtf8IsUninstalled) {
    // The install moved under a name that is not UTF-8, its record with it.
    const std::string prefix = home_.Root() + "/\xC0\xFE root";
    ASSERT_EQ(rename(prefix_.c_str(), prefix.c_str()), 0);
    const std::string location = prefix + "/lib/mirel";
    std::string record = ReadFile(location + "/uninstall.record");
    for (size_t at = record.find(prefix_); at != std::string::npos;
         at = record.find(prefix_, at + prefix.size())) {
        record.replace(at, prefix_.size(), prefix);
    }
    WriteFile(location + "/uninstall.record", record);
    ASSERT_TRUE(ParseUninstallRecord(record, &record_));

    pid_t first = Start(location + "/MirelUni", {});
    EXPECT_EQ(WaitForExit(first), 0) << "the first stage ends once the copy runs";
    win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
    ASSERT_NE(wizard, nullptr) << "the copy runs on the very program folder";
    ASSERT_TRUE(RunWizardToItsEnd(wizard));
    for (const std::string& file : record_.files) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_FALSE(Exists(location));
}

// What the install made in the prefix goes: its folders once they are
// empty, and the desktop's caches in them once they hold nothing else;
// nothing of another program's, and no type of the product stays
// registered in the caches that stay. Also after a second install into the
// same place, which finds the folders already there.
TEST_F(UninstallProgram, LeavesNoFolderTheInstallMadeAndNoTypeRegistered) {
    std::string log;
    ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
    ASSERT_TRUE(UninstallFromMenu());
    std::string left;
    RunTool({"find", prefix_, "-mindepth", "1"}, &left);
    EXPECT_EQ(left, "");

    // Another program's menu entry and MIME type share the folders.
    ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
    const std::string share = prefix_ + "/share";
    const std::string other = share + "/applications/other.desktop";
    const std::string otherType = share + "/mime/packages/other.xml";
    WriteFile(other,
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
              "MimeType=application/x-other;\n");
    WriteFile(otherType,
              "<?xml version=\"1.0\"?>\n<mime-info "
              "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "<mime-type type=\"application/x-other\"><glob pattern=\"*.other\"/></mime-type>\n"
              "</mime-info>\n");
    ASSERT_TRUE(UninstallFromMenu());
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(Exists(otherType));
    const std::string globs = ReadFile(share + "/mime/globs2");
    EXPECT_NE(globs.find("application/x-other"), std::string::npos);
    EXPECT_EQ(globs.find("mirel"), std::string::npos);
    EXPECT_EQ(ReadFile(share + "/applications/mimeinfo.cache").find("mirel"), std::string::npos);
    EXPECT_FALSE(Exists(prefix_ + "/lib"));
    EXPECT_FALSE(Exists(share + "/icons"));
}

// Every path under the folder with its size and change time, so that a
// file rewritten in place shows too.
std::string TreeState(const std::string& folder) {
    std::string state;
    RunTool({"find", folder, "-printf", "%p %s %C@\\n"}, &state);
    return state;
}

// A program folder without its record and without MirelDesk is not taken
// for one whose last step a kill cut short: the first stage starts the
// copy, which refuses as it refuses any folder without a record, and
// nothing anywhere is removed or rewritten (no cache of the prefix's
// share/, which other programs share).
TEST_F(UninstallProgram, AFolderWithoutItsRecordIsNoUnfinishedUninstall) {
    const std::string hicolor = prefix_ + "/share/icons/hicolor";
    WriteFile(hicolor + "/48x48/apps/other.png", "another program's icon");
    const std::string docs = home_.Root() + "/Documents";
    const std::string papers = docs + "/lib/mirel";
    MakeFolder(papers + "/skin/MirelUninstallSkin");
    WriteFile(papers + "/paper.mr", "the user's paper");
    WriteFile(papers + "/skin/MirelUninstallSkin/my.xml", "the user's");
    ASSERT_TRUE(win::CopyFile(W(programDir_ + "/MirelUni"), W(papers + "/MirelUni"), true));
    for (const char* folder : {"/share/applications", "/share/mime/packages"}) {
        MakeFolder(docs + folder);
    }
    WriteFile(docs + "/share/applications/mirel-uninstall.desktop", "[Desktop Entry]\n");
    WriteFile(docs + "/share/mime/packages/mine.xml", "the user's");
    const std::string record = ReadFile(programDir_ + "/uninstall.record");
    struct Case {
        std::string name;
        std::string folder;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"the install without its record and MirelDesk", programDir_,
         [&] {
             ASSERT_EQ(unlink((programDir_ + "/uninstall.record").c_str()), 0);
             ASSERT_EQ(unlink((programDir_ + "/MirelDesk").c_str()), 0);
         }},
        {"the install with MirelDesk renamed", programDir_,
         [&] { WriteFile(programDir_ + "/MirelDesk.old", "the renamed program"); }},
        {"the user's folder of that name", papers, [] {}},
        // The install's record, planted as the last step's file.
        {"the user's folder with a last-step file", papers,
         [&] { WriteFile(papers + "/uninstall.finishing", record); }},
    };
    for (const Case& c : cases) {
        c.make();
        const std::string before = TreeState(c.folder == papers ? docs : prefix_);
        pid_t first = Start(c.folder + "/MirelUni", {}, {{"MIREL_UI_HEADLESS", "1"}});
        EXPECT_EQ(WaitForExit(first), 0) << c.name << ": the copy starts";
        EXPECT_TRUE(Poll(
            [&] {
                return test::ReadLog().find(L"在“" + W(c.folder) + L"”中找不到卸载记录") !=
                           std::wstring::npos &&
                       WorkFolders().empty();
            },
            30000))
            << c.name;
        EXPECT_EQ(TreeState(c.folder == papers ? docs : prefix_), before) << c.name;
        EXPECT_EQ(test::ReadLog().find(L"the last step of an earlier uninstall"),
                  std::wstring::npos)
            << c.name;
    }
    EXPECT_TRUE(Exists(prefix_ + "/share/applications/mirel-uninstall.desktop"));
}

// The uninstaller's menu entry removes itself only with the empty program
// folder: while the folder is out of reach (a disk not mounted yet, here
// moved away) or MirelUni cannot run, a click leaves the entry and the
// install as they are.
TEST_F(UninstallProgram, TheMenuEntryStaysWhileTheInstallCannotBeReached) {
    const std::string entry = prefix_ + "/share/applications/mirel-uninstall.desktop";
    const std::string uninstaller = programDir_ + "/MirelUni";
    const std::string away = prefix_ + "/lib/away";
    ASSERT_EQ(chmod(uninstaller.c_str(), 0644), 0);
    EXPECT_NE(WaitForExit(StartMenuEntry()), 0);
    EXPECT_TRUE(Exists(entry)) << "MirelUni cannot run";
    ASSERT_EQ(chmod(uninstaller.c_str(), 0755), 0);
    ASSERT_EQ(rename(programDir_.c_str(), away.c_str()), 0);
    EXPECT_NE(WaitForExit(StartMenuEntry()), 0);
    EXPECT_TRUE(Exists(entry)) << "the program folder is out of reach";
    // The program folder as its own disk, not mounted: its mount point is
    // an empty folder.
    MakeFolder(programDir_);
    EXPECT_NE(WaitForExit(StartMenuEntry()), 0);
    EXPECT_TRUE(Exists(entry)) << "the disk is not mounted";
    EXPECT_TRUE(Exists(programDir_)) << "the mount point stays";
    ASSERT_EQ(rmdir(programDir_.c_str()), 0);
    ASSERT_EQ(rename(away.c_str(), programDir_.c_str()), 0);
    EXPECT_TRUE(AllRecordedFilesExist());
}

// The menu entries name the programs of any prefix the install takes, as
// the desktop's launcher reads them: a "%" in a path is no field code. A
// prefix that no entry or record can hold is refused before anything is
// laid out.
TEST_F(UninstallProgram, TheMenuEntriesLaunchTheProgramsOfAnyPrefixTheInstallTakes) {
    const std::string prefix = home_.Root() + "/p%kq%c%f%%r";
    std::string log;
    ASSERT_EQ(InstallInto(prefix, &log), 0) << log;
    // Each program is replaced by a stand-in that notes the path it was
    // started by.
    const std::string notes = home_.Root() + "/launched.txt";
    for (const char* name : {"MirelDesk", "MirelReader", "MirelUni"}) {
        const std::string program = prefix + "/lib/mirel/" + name;
        ASSERT_EQ(unlink(program.c_str()), 0);
        WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" + notes + ".part'\nmv '" + notes +
                               ".part' '" + notes + "'\n");
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    for (const auto& [entry, name] :
         std::map<std::string, std::string>{{"mirel-desk.desktop", "MirelDesk"},
                                            {"mirel-reader.desktop", "MirelReader"},
                                            {"mirel-uninstall.desktop", "MirelUni"}}) {
        unlink(notes.c_str());
        std::string output;
        EXPECT_EQ(RunTool({"gio", "launch", prefix + "/share/applications/" + entry}, &output), 0)
            << output;
        EXPECT_TRUE(Poll([&] { return Exists(notes); }, 10000)) << entry;
        EXPECT_EQ(ReadFile(notes), prefix + "/lib/mirel/" + name + "\n") << entry;
    }
    EXPECT_TRUE(Exists(prefix + "/share/applications/mirel-uninstall.desktop"));

    for (const std::string& refused : {home_.Root() + "/a;b", home_.Root() + "/a\nb"}) {
        log.clear();
        EXPECT_NE(InstallInto(refused, &log), 0);
        const std::string text = AsItReads(log);
        EXPECT_NE(text.find("holds a line break or \";\", which the menu entries and the "
                            "uninstall record cannot hold; nothing was installed."),
                  std::string::npos)
            << log;
        EXPECT_FALSE(Exists(refused)) << "nothing is laid out";
        EXPECT_FALSE(Exists(home_.Root() + "/a")) << "nothing is laid out";
    }
}

// A prefix that is not absolute and plain would put the files, the menu
// entries and the record in different places: it is refused before
// anything is laid out. Trailing slashes are dropped, and every step names
// the one prefix.
TEST_F(UninstallProgram, APrefixThatIsNotAbsoluteAndPlainIsRefused) {
    const std::string work = home_.Root() + "/work";
    MakeFolder(work + "/x");
    MakeFolder(work + "/deep/real");
    MakeLink(work + "/deep/real", work + "/x/lnk");
    const std::string cmake = MIREL_CMAKE_COMMAND;
    const std::string notPlain =
        "is not an absolute path without \".\", \"..\" or empty parts, so the menu entries and "
        "the uninstall record could not name where the files go; nothing was installed.";
    const std::pair<std::string, std::string> cases[] = {
        {"rel/p", notPlain},
        {" " + work + "/p", notPlain},
        {"x/lnk/../p", notPlain},
        {work + "/x/lnk/../p", notPlain},
        {work + "/x/./p", notPlain},
        {work + "//x/p", notPlain},
        {work + "/a\\b",
         "holds a \"\\\", which the install step reads as \"/\", so the files would not go "
         "where the menu entries and the uninstall record name them; nothing was installed."},
    };
    for (const auto& [prefix, message] : cases) {
        // Run from the working folder, where a relative prefix would land.
        std::string log;
        EXPECT_NE(
            RunTool({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --install \"$3\" --prefix \"$4\"",
                     "sh", work, cmake, MIREL_BUILD_DIR, prefix},
                    &log),
            0)
            << prefix;
        EXPECT_NE(AsItReads(log).find(message), std::string::npos) << log;
        std::string left;
        RunTool({"find", work, "-mindepth", "1"}, &left);
        EXPECT_EQ(
            left.size(),
            (work + "/x\n" + work + "/x/lnk\n" + work + "/deep\n" + work + "/deep/real\n").size())
            << prefix << ": nothing is laid out\n"
            << left;
    }

    const std::string trailing = home_.Root() + "/trailing";
    std::string log;
    ASSERT_EQ(InstallInto(trailing + "//", &log), 0) << log;
    UninstallRecord record;
    ASSERT_TRUE(ParseUninstallRecord(ReadFile(trailing + "/lib/mirel/uninstall.record"), &record));
    EXPECT_EQ(record.prefix, trailing);
    EXPECT_EQ(record.location, trailing + "/lib/mirel");
    const std::string entry = ReadFile(trailing + "/share/applications/mirel-desk.desktop");
    EXPECT_NE(entry.find("Exec=\"" + trailing + "/lib/mirel/MirelDesk\""), std::string::npos)
        << entry;
}

// A menu entry holds UTF-8 text without control characters: a prefix whose
// text, or whose real path once its links are resolved, holds other bytes
// is refused before anything is laid out, the link's own folder included.
TEST_F(UninstallProgram, APrefixThatNoMenuEntryCanHoldIsRefused) {
    const std::string work = home_.Root() + "/odd";
    const std::string keys = work + "/real\nExec=touch PWN7\nX=";
    const std::string notUtf8 = work + "/real\xFF";
    MakeFolder(keys);
    MakeFolder(notUtf8);
    MakeLink(keys, work + "/lnk");
    MakeLink(notUtf8, work + "/lnkff");
    const std::string inText =
        "holds a control character or bytes that are not UTF-8, which a menu entry cannot hold; "
        "nothing was installed.";
    const std::string inRealPath =
        "whose path holds a control character or bytes that are not UTF-8, which a menu entry "
        "cannot hold; nothing was installed.";
    const std::pair<std::string, std::string> cases[] = {
        {work + "/p\xFFq", inText},
        {work + "/a\tb", inText},
        {work + "/a\x7F"
                "b",
         inText},
        {work + "/\xC0\xAFp", inText},  // overlong "/"
        {work + "/lnk", inRealPath},
        {work + "/lnkff/sub", inRealPath},
    };
    for (const auto& [prefix, message] : cases) {
        std::string log;
        EXPECT_NE(InstallInto(prefix, &log), 0) << prefix;
        EXPECT_NE(AsItReads(log).find(message), std::string::npos) << log;
        std::string left;
        RunTool({"find", work, "-mindepth", "1", "-printf", "."}, &left);
        EXPECT_EQ(left, "....") << prefix << ": nothing is laid out";
    }
}

TEST_F(UninstallProgram, AFirstStageThatCannotStartItsCopySaysSoAndFails) {
    const std::string odd = home_.Root() + "/\xC0\xFE tmp";
    MakeFolder(odd);
    // No temporary folder; one whose name the window kit cannot take.
    for (const std::string& tmp : {home_.Root() + "/missing", odd}) {
        pid_t first =
            Start(programDir_ + "/MirelUni", {}, {{"MIREL_UI_HEADLESS", "1"}, {"TMPDIR", tmp}});
        EXPECT_EQ(WaitForExit(first), 3) << tmp;
    }
    EXPECT_TRUE(AllRecordedFilesExist());
    const std::string log = ReadFile(odd + "/MRDKLog/MRUnInstall.log");
    EXPECT_NE(log.find(win::WideToUtf16Le(L"[Failed] the copy of the uninstaller could not be")),
              std::string::npos);
    std::string left;
    RunTool({"ls", "-A", odd}, &left);
    EXPECT_EQ(left, "MRDKLog\n") << "no work folder is left behind";
}

TEST_F(UninstallProgram, AnInstallOfAnotherUserIsLeftWholeWithTheUsersData) {
    std::string output;
    if (RunTool({"unshare", "--user", "true"}, &output) != 0) {
        GTEST_SKIP() << "no user namespace to stand for another user: " << output;
    }
    const std::string data = home_.DataHome() + "/Mirel/main";
    const std::string autostart = home_.Root() + "/config/autostart/mrdk.desktop";
    MakeFolder(data);
    WriteFile(data + "/cookies", "x");
    MakeFolder(home_.Root() + "/config/autostart");
    WriteFile(autostart, "[Desktop Entry]\n");
    // Inside a new user namespace the test's own files are no longer under
    // its power: the program folder, read-only, is closed to it as root's
    // install is to a user.
    ASSERT_EQ(chmod(programDir_.c_str(), 0555), 0);
    std::string unshare = win::ToSystemPath(win::FindProgramOnPath(L"unshare"));
    pid_t second = Start(unshare,
                         {"--user", programDir_ + "/MirelUni",
                          programDir_ + "/skin/MirelUninstallSkin", programDir_},
                         {{"MIREL_UI_HEADLESS", "1"}});
    int code = WaitForExit(second);
    chmod(programDir_.c_str(), 0755);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(AllRecordedFilesExist());
    EXPECT_TRUE(Exists(data + "/cookies"));
    EXPECT_TRUE(Exists(autostart));
    const std::wstring log = test::ReadLog();
    EXPECT_NE(log.find(L"[Failed] 无法卸载MirelDesk：您没有权限删除“" + W(programDir_)),
              std::wstring::npos)
        << log;
}

// A prefix on a read-only disk (bound read-only in a mount namespace of
// its own): nothing goes, and the text says the disk is read-only, not
// that a right is missing.
TEST_F(UninstallProgram, AReadOnlyPrefixIsSaidToBeReadOnly) {
    std::string output;
    if (RunTool({"unshare", "--user", "--map-root-user", "--mount", "true"}, &output) != 0) {
        GTEST_SKIP() << "no mount namespace for a read-only disk: " << output;
    }
    const std::string unshare = win::ToSystemPath(win::FindProgramOnPath(L"unshare"));
    pid_t second = Start(unshare,
                         {"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                          "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" && "
                          "exec \"$2\" \"$3\" \"$4\"",
                          "sh", prefix_, programDir_ + "/MirelUni",
                          programDir_ + "/skin/MirelUninstallSkin", programDir_},
                         {{"MIREL_UI_HEADLESS", "1"}});
    EXPECT_EQ(WaitForExit(second), 2);
    EXPECT_TRUE(AllRecordedFilesExist());
    const std::wstring log = test::ReadLog();
    EXPECT_NE(log.find(L"[Failed] 无法卸载MirelDesk：“" + W(programDir_) +
                       L"”所在的磁盘或文件夹是只读的"),
              std::wstring::npos)
        << log;
    EXPECT_EQ(log.find(L"您没有权限"), std::wstring::npos);
}

TEST_F(UninstallProgram, KeepingTheRunningProgramsEndsWithoutRemovingAnything) {
    // A product program of this install runs.
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(programDir_ + "/Update"), true));
    pid_t updater = Start(programDir_ + "/Update", {"120"});
    pid_t second =
        Start(programDir_ + "/MirelUni", {programDir_ + "/skin/MirelUninstallSkin", programDir_});
    win::HWND question = WaitForWindow(L"InstallMessageBoxWnd");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ClickUntilGone(question, kNoButtonX, kNoButtonY));
    EXPECT_EQ(WaitForExit(second), 1);
    EXPECT_TRUE(ProcessAlive(updater));
    EXPECT_TRUE(AllRecordedFilesExist());
    EXPECT_TRUE(Exists(programDir_ + "/MirelUni")) << "only a copy in a work folder deletes itself";
}

// Five readers of the install open: "close the running programs" ends every
// one of them before anything is removed, and the removal runs under none.
TEST_F(UninstallProgram, ClosingTheRunningProgramsEndsEveryOne) {
    ASSERT_EQ(unlink((programDir_ + "/MirelReader").c_str()), 0);
    ASSERT_TRUE(win::CopyFile(L"/bin/sleep", W(programDir_ + "/MirelReader"), true));
    std::vector<pid_t> readers;
    for (int i = 0; i < 5; ++i) {
        readers.push_back(Start(programDir_ + "/MirelReader", {"120"}));
    }
    ASSERT_TRUE(UninstallFromMenu(/*confirmClose=*/true));
    for (pid_t reader : readers) {
        EXPECT_EQ(WaitForExit(reader), 128 + SIGKILL) << reader;
    }
    for (const std::string& file : record_.files) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_EQ(test::ReadLog().find(L"仍在运行"), std::wstring::npos);
}

// A folder of the install replaced by a link, so that its files cannot be
// removed: the uninstall fails and keeps the user's own menu entries, the
// programs, the uninstaller's skin, the install's entries and the record;
// once the link is gone, the next run from the same menu entry finishes the
// job, as a user would run it.
TEST_F(UninstallProgram, AFailedUninstallKeepsTheEntriesAndTheNextRunFinishes) {
    const std::string webext = programDir_ + "/webext";
    const std::string moved = home_.Root() + "/moved-webext";
    ASSERT_EQ(rename(webext.c_str(), moved.c_str()), 0);
    MakeLink(moved, webext);
    const std::string entries = home_.DataHome() + "/applications";
    MakeFolder(entries);
    for (const char* entry : {"mirel-desk.desktop", "mirel-reader.desktop"}) {
        WriteFile(entries + "/" + entry, "[Desktop Entry]\nName=mine\n");
    }

    ASSERT_TRUE(UninstallFromMenu());
    for (const std::string& kept :
         {entries + "/mirel-desk.desktop", entries + "/mirel-reader.desktop",
          programDir_ + "/MirelDesk", programDir_ + "/MirelUni", programDir_ + "/uninstall.record",
          programDir_ + "/skin/MirelUninstallSkin/UninstallPackages.xml",
          prefix_ + "/share/applications/mirel-uninstall.desktop",
          prefix_ + "/share/applications/mirel-desk.desktop"}) {
        EXPECT_TRUE(Exists(kept)) << kept;
    }
    EXPECT_FALSE(Exists(programDir_ + "/libGrablet.so")) << "what could go went";
    EXPECT_NE(
        test::ReadLog().find(L"MirelDesk和卸载程序、菜单项、卸载记录和您的数据与设置都已保留"),
        std::wstring::npos);

    ASSERT_EQ(unlink(webext.c_str()), 0);
    ASSERT_TRUE(UninstallFromMenu()) << "the retry shows the wizard and finishes";
    for (const std::string& file : record_.files) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_FALSE(Exists(programDir_));
    EXPECT_FALSE(Exists(entries + "/mirel-desk.desktop"));
    EXPECT_FALSE(Exists(entries + "/mirel-reader.desktop"));
}

// A copy whose skin cannot be read shows no window that nothing answers:
// it says so, ends and removes nothing.
TEST_F(UninstallProgram, ACopyWithoutItsSkinSaysSoAndEnds) {
    const std::string empty = home_.Root() + "/empty-skin";
    MakeFolder(empty);
    pid_t second =
        Start(programDir_ + "/MirelUni", {empty, programDir_}, {{"MIREL_UI_HEADLESS", "1"}});
    EXPECT_EQ(WaitForExit(second), 3);
    EXPECT_NE(test::ReadLog().find(L"[Failed] 卸载程序的界面文件缺失或已损坏"), std::wstring::npos);
    EXPECT_TRUE(AllRecordedFilesExist());
    pid_t again =
        Start(programDir_ + "/MirelUni", {empty, programDir_}, {{"MIREL_UI_HEADLESS", "1"}});
    EXPECT_EQ(WaitForExit(again), 3) << "no lock was left behind";
}

// Two copies at once, as two launches a moment apart leave them when the
// first stage has ended before its copy took the first stage's lock: one
// wizard; the other copy ends at once with -1.
TEST_F(UninstallProgram, TwoCopiesAtOnceOpenOneWizard) {
    const std::vector<std::string> args = {programDir_ + "/skin/MirelUninstallSkin", programDir_};
    pid_t one = Start(programDir_ + "/MirelUni", args);
    pid_t two = Start(programDir_ + "/MirelUni", args);
    int status = 0;
    pid_t ended = -1;
    ASSERT_TRUE(Poll(
        [&] {
            ended = waitpid(-1, &status, WNOHANG);
            return ended == one || ended == two;
        },
        20000))
        << "both copies run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "-1";
    const pid_t wizard_owner = ended == one ? two : one;
    win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
    ASSERT_NE(wizard, nullptr);
    win::DWORD owner = 0;
    win::GetWindowThreadProcessId(wizard, &owner);
    EXPECT_EQ(static_cast<pid_t>(owner), wizard_owner);
    EXPECT_TRUE(ProcessAlive(wizard_owner));
    EXPECT_TRUE(AllRecordedFilesExist());
}

TEST_F(UninstallProgram, ASecondFirstStageEndsAtOnce) {
    win::MutexHandle first = win::CreateMutexW(kFirstStageMutex, true);
    ASSERT_TRUE(first.IsOwned());
    pid_t again = Start(programDir_ + "/MirelUni", {});
    EXPECT_EQ(WaitForExit(again), 255) << "-1";
    EXPECT_TRUE(WorkFolders().empty());
}

// What a user keeps and what the product leaves in the user's folders: a
// download folder the settings name inside the data folder, the data
// folder's "download" of earlier versions, cookies, the autostart entry and
// the user's own copies of the menu entries.
class UninstallWithUserFiles : public UninstallProgram {
protected:
    void SetUp() override {
        UninstallProgram::SetUp();
        if (IsSkipped()) {
            return;
        }
        data_ = home_.DataHome() + "/Mirel";
        config_ = home_.ConfigHome() + "/Mirel";
        MakeFolder(data_ + "/papers");
        WriteFile(data_ + "/papers/exam.mr", "downloaded");
        MakeFolder(data_ + "/download");
        WriteFile(data_ + "/download/old.mr", "downloaded");
        MakeFolder(data_ + "/main");
        WriteFile(data_ + "/main/.cookies", "x");
        MakeFolder(config_);
        WriteFile(config_ + "/config.ini",
                  "[DownLoadSettings]\nDefaultFolder=" + data_ + "/papers\n");
        MakeFolder(home_.ConfigHome() + "/autostart");
        WriteFile(home_.ConfigHome() + "/autostart/mrdk.desktop", "[Desktop Entry]\n");
        MakeFolder(home_.DataHome() + "/applications");
        WriteFile(home_.DataHome() + "/applications/mirel-desk.desktop", "[Desktop Entry]\n");
        // The removals fail or the program dies where the test says.
        faults_ = {{"LD_PRELOAD", MIREL_REMOVAL_FAULTS},
                   {"ASAN_OPTIONS", asanOptions_ + ":verify_asan_link_order=0"}};
    }

    // Nothing of the product is left and the downloads are.
    void ExpectOnlyTheDownloadsLeft() {
        for (const std::string& file : record_.files) {
            EXPECT_FALSE(Exists(file)) << file;
        }
        EXPECT_FALSE(Exists(programDir_));
        EXPECT_FALSE(Exists(data_ + "/main"));
        EXPECT_FALSE(Exists(config_));
        EXPECT_FALSE(Exists(home_.ConfigHome() + "/autostart/mrdk.desktop"));
        EXPECT_FALSE(Exists(home_.DataHome() + "/applications/mirel-desk.desktop"));
        EXPECT_EQ(ReadFile(data_ + "/papers/exam.mr"), "downloaded");
        EXPECT_EQ(ReadFile(data_ + "/download/old.mr"), "downloaded");
    }

    // The uninstall from the menu entry, killed just before it removes
    // `path`.
    void KillAt(const std::string& path) {
        std::map<std::string, std::string> env = faults_;
        env["MIREL_FAULT_PATH"] = path;
        env["MIREL_FAULT_ACTION"] = "kill";
        pid_t first = StartMenuEntry(env);
        ASSERT_EQ(WaitForExit(first), 0);
        win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(ClickUntil(wizard, kUninstallButtonX, kUninstallButtonY, [wizard] {
            return !win::IsWindow(wizard);
        })) << "killed";
        ASSERT_TRUE(Exists(path)) << "killed before it went";
        EXPECT_TRUE(Poll([&] { return WorkFolders().empty(); }, 10000))
            << "the killed copy's work folder goes";
    }

    // The next click on the uninstaller's menu entry after a kill.
    void ClickAgain() {
        if (Exists(programDir_ + "/uninstall.record")) {
            ASSERT_TRUE(UninstallFromMenu());
            return;
        }
        // The rest of the last step needs no wizard: the first stage, or
        // the menu entry itself once MirelUni has gone, finishes it.
        EXPECT_EQ(WaitForExit(StartMenuEntry({{"MIREL_UI_HEADLESS", "1"}})), 0);
    }

    std::string data_;
    std::string config_;
    std::map<std::string, std::string> faults_;
};

// A folder, the user's data, or the record in the last step, that cannot be
// removed (a disk error) is a failure the finish page reports, never a
// success; the uninstaller, its menu entry and the record stay for another
// run.
TEST_F(UninstallWithUserFiles, AFolderThatCannotGoIsAFailure) {
    const std::string skin = home_.Root() + "/skin-copy";
    std::string output;
    ASSERT_EQ(RunTool({"cp", "-r", programDir_ + "/skin/MirelUninstallSkin", skin}, &output), 0)
        << output;
    struct Case {
        std::string failing;
        const char* error;
        std::wstring text;
    };
    const Case cases[] = {
        {programDir_ + "/webext", "EIO",
         L"个文件未能删除，如“" + W(programDir_ + "/webext") + L"”"},
        // A folder of the prefix that the install made.
        {prefix_ + "/share/mime", "EIO",
         L"个菜单项、文件类型或图标文件未能删除，如“" + W(prefix_ + "/share/mime") + L"”"},
        {data_ + "/main/.cookies", "EIO", L"但“" + W(data_) + L"”未能删除"},
        // A disk that turned read-only says so, not that a right is missing;
        // in the last step, the record goes first and stays here.
        {programDir_ + "/uninstall.record", "EROFS",
         L"[Failed] 磁盘或文件夹是只读的，无法删除其中的文件。MirelDesk已删除，但“" +
             W(programDir_ + "/uninstall.record") + L"”"},
    };
    for (const auto& [failing, error, text] : cases) {
        std::map<std::string, std::string> env = faults_;
        env["MIREL_FAULT_PROGRAM"] = "MirelUni";
        env["MIREL_FAULT_PATH"] = failing;
        env["MIREL_FAULT_ERROR"] = error;
        pid_t second = Start(programDir_ + "/MirelUni", {skin, programDir_}, env);
        win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
        ASSERT_NE(wizard, nullptr) << failing;
        EXPECT_TRUE(RunWizardToItsEnd(wizard)) << failing;
        EXPECT_EQ(WaitForExit(second), 3) << failing;
        EXPECT_NE(test::ReadLog().find(text), std::wstring::npos) << failing;
        for (const std::string& kept :
             {programDir_ + "/MirelUni", programDir_ + "/uninstall.record",
              prefix_ + "/share/applications/mirel-uninstall.desktop"}) {
            EXPECT_TRUE(Exists(kept)) << failing << ": " << kept;
        }
        EXPECT_TRUE(Exists(failing));
    }
    EXPECT_EQ(test::ReadLog().find(L"您没有权限"), std::wstring::npos);
    ASSERT_TRUE(UninstallFromMenu());
    ExpectOnlyTheDownloadsLeft();
}

// The last folder the install made, or the desktop's cache in one, that
// fails once everything else has gone: a failure on the finish page too,
// naming it.
TEST_F(UninstallWithUserFiles, AFolderTheInstallMadeThatCannotGoIsAFailure) {
    const std::string cache = prefix_ + "/share/applications/mimeinfo.cache";
    ASSERT_TRUE(Exists(cache)) << "the install brought the desktop's caches up to date";
    struct Case {
        std::string failing;
        std::wstring text;
    };
    const Case cases[] = {
        {prefix_ + "/lib",
         L"[Failed] MirelDesk已删除，但“" + W(prefix_ + "/lib") + L"”等1个文件夹未能删除"},
        {cache, L"[Failed] MirelDesk已删除，但“" + W(cache) + L"”等1个文件或文件夹未能删除"},
    };
    for (const Case& c : cases) {
        if (!Exists(programDir_)) {
            // Once the cause is gone, the menu entry finishes: then a new
            // install for the next case.
            EXPECT_EQ(WaitForExit(StartMenuEntry()), 0);
            std::string left;
            RunTool({"find", prefix_, "-mindepth", "1"}, &left);
            EXPECT_EQ(left, "");
            std::string log;
            ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
        }
        std::map<std::string, std::string> env = faults_;
        env["MIREL_FAULT_PATH"] = c.failing;
        pid_t first = StartMenuEntry(env);
        ASSERT_EQ(WaitForExit(first), 0);
        win::HWND wizard = WaitForWindow(L"MRDKUnInstallWnd");
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(RunWizardToItsEnd(wizard));
        EXPECT_TRUE(Poll([&] { return WorkFolders().empty(); }, 10000));
        EXPECT_NE(test::ReadLog().find(c.text), std::wstring::npos) << c.failing;
        EXPECT_TRUE(Exists(c.failing));
    }
    EXPECT_EQ(test::ReadLog().find(L"MirelDesk已从您的电脑中卸载"), std::wstring::npos);
}

// The last step's file: one that cannot be written stops the last step
// before anything of it goes, and the finish page names it; one that is
// damaged is named when it is refused.
TEST_F(UninstallWithUserFiles, TheLastStepFileIsNamedWhenItCannotBeWrittenOrRead) {
    const std::string lastStep = programDir_ + "/uninstall.finishing";
    const std::string target = home_.Root() + "/target.txt";
    WriteFile(target, "the user's");
    MakeLink(target, lastStep + ".new");
    ASSERT_TRUE(UninstallFromMenu());
    EXPECT_NE(test::ReadLog().find(L"[Failed] MirelDesk已删除，但卸载最后一步的记录文件“" +
                                   W(lastStep) + L"”无法写入"),
              std::wstring::npos);
    EXPECT_EQ(test::ReadLog().find(L"uninstall.record”等"), std::wstring::npos);
    EXPECT_EQ(ReadFile(target), "the user's") << "the link is never followed";
    for (const std::string& kept : {programDir_ + "/MirelUni", programDir_ + "/uninstall.record",
                                    programDir_ + "/skin/MirelUninstallSkin/UninstallPackages.xml",
                                    prefix_ + "/share/applications/mirel-uninstall.desktop"}) {
        EXPECT_TRUE(Exists(kept)) << kept;
    }
    EXPECT_FALSE(Exists(lastStep));

    // The record gone and the last step's file damaged: nothing goes, and
    // the refusal names that file.
    ASSERT_EQ(unlink((programDir_ + "/uninstall.record").c_str()), 0);
    WriteFile(lastStep, "MirelUninstallRecord 1\nlocation=" + programDir_ + "\nprefix=");
    const std::string before = TreeState(prefix_);
    pid_t first = Start(programDir_ + "/MirelUni", {}, {{"MIREL_UI_HEADLESS", "1"}});
    EXPECT_EQ(WaitForExit(first), 0) << "the copy starts";
    EXPECT_TRUE(Poll(
        [&] {
            return test::ReadLog().find(
                       L"[Failed] 无法卸载MirelDesk：找不到卸载记录，卸载最后一步的"
                       L"记录文件“" +
                       W(lastStep) + L"”已损坏，没有删除任何文件。") != std::wstring::npos &&
                   WorkFolders().empty();
        },
        30000));
    EXPECT_EQ(TreeState(prefix_), before);
}

// A kill at each step of the removal (the program dies just before it
// removes the named path), then the retry from the menu entry: it finishes
// the job, also once MirelDesk and the settings that name the download
// folder have gone.
// A step's name as a test's: its letters and digits.
std::string StepName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name;
    for (const char* c = info.param; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += *c;
        }
    }
    return name;
}

class UninstallKilled : public UninstallWithUserFiles,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(UninstallKilled, TheMenuEntryFinishesTheJob) {
    const std::map<std::string, std::string> at = {
        {"a program file", programDir_ + "/libGrablet.so"},
        {"MirelDesk", programDir_ + "/MirelDesk"},
        {"a menu entry", prefix_ + "/share/applications/mirel-desk.desktop"},
        {"the user's menu entry", home_.DataHome() + "/applications/mirel-desk.desktop"},
        {"the autostart entry", home_.ConfigHome() + "/autostart/mrdk.desktop"},
        {"the data", data_ + "/main/.cookies"},
        {"the settings", config_ + "/config.ini"},
        {"the record", programDir_ + "/uninstall.record"},
        {"the uninstaller's skin", programDir_ + "/skin/MirelUninstallSkin/UninstallPackages.xml"},
        {"the last step's file", programDir_ + "/uninstall.finishing"},
        {"MirelUni", programDir_ + "/MirelUni"},
        {"the program folder", programDir_},
        {"a folder the install made", prefix_ + "/lib"},
        {"the uninstaller's menu entry", prefix_ + "/share/applications/mirel-uninstall.desktop"},
    };
    ASSERT_NO_FATAL_FAILURE(KillAt(at.at(GetParam())));
    EXPECT_TRUE(Exists(prefix_ + "/share/applications/mirel-uninstall.desktop"))
        << "the menu entry stays while anything else does";
    ASSERT_NO_FATAL_FAILURE(ClickAgain());
    ExpectOnlyTheDownloadsLeft();
    std::string left;
    RunTool({"find", prefix_, "-mindepth", "1"}, &left);
    EXPECT_EQ(left, "") << "no folder the install made stays";
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, UninstallKilled,
                         ::testing::Values("a program file", "MirelDesk", "a menu entry",
                                           "the user's menu entry", "the autostart entry",
                                           "the data", "the settings", "the record",
                                           "the uninstaller's skin", "the last step's file",
                                           "MirelUni", "the program folder",
                                           "a folder the install made",
                                           "the uninstaller's menu entry"),
                         StepName);

// A new install over one whose last step a kill cut short takes the
// folders the earlier install made, as its last-step file names them, for
// its own, and the last-step file goes: the uninstall that follows leaves
// none of them.
TEST_F(UninstallWithUserFiles, AReinstallAfterAKillInTheLastStepKeepsTheFoldersItMade) {
    ASSERT_NO_FATAL_FAILURE(KillAt(programDir_ + "/MirelUni"));
    ASSERT_TRUE(Exists(programDir_ + "/uninstall.finishing"));
    std::string log;
    ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
    EXPECT_FALSE(Exists(programDir_ + "/uninstall.finishing"));
    UninstallRecord record;
    ASSERT_TRUE(ParseUninstallRecord(ReadFile(programDir_ + "/uninstall.record"), &record));
    for (const std::string& folder :
         {prefix_ + "/lib", programDir_, prefix_ + "/share", prefix_ + "/share/applications"}) {
        EXPECT_NE(std::find(record.made.begin(), record.made.end(), folder), record.made.end())
            << folder;
    }
    ASSERT_TRUE(UninstallFromMenu());
    std::string left;
    RunTool({"find", prefix_, "-mindepth", "1"}, &left);
    EXPECT_EQ(left, "");
}

// The entry that finishes the last step, launched as the desktop launches
// it, for a prefix whose path holds what the Exec key must quote: after a
// kill before MirelUni's removal it starts MirelUni, after one before the
// last-step file's removal it finishes the step itself.
TEST_F(UninstallWithUserFiles, TheDesktopLaunchesTheEntryThatFinishesTheLastStep) {
    prefix_ = home_.Root() + "/p%f \"q\" $HOME `x`";
    programDir_ = prefix_ + "/lib/mirel";
    const std::string entry = prefix_ + "/share/applications/mirel-uninstall.desktop";
    // The user's pictures, with empty folders of the names the install's
    // icon folders have.
    const std::string pictures = home_.Root() + "/pics";
    MakeFolder(pictures + "/hicolor/48x48/apps");
    MakeFolder(pictures + "/hicolor/scalable/apps");
    setenv("MIREL_UI_HEADLESS", "1", 1);
    for (const char* killedAt : {"/MirelUni", "/uninstall.finishing"}) {
        std::string log;
        ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
        ASSERT_TRUE(ParseUninstallRecord(ReadFile(programDir_ + "/uninstall.record"), &record_));
        WriteFile(programDir_ + "/mine.txt", "the user's");
        ASSERT_NO_FATAL_FAILURE(KillAt(programDir_ + killedAt));
        // A folder the install made, gone by now, comes back as a link to
        // the user's pictures: nothing is removed through it.
        ASSERT_FALSE(Exists(prefix_ + "/share/icons"));
        MakeLink(pictures, prefix_ + "/share/icons");
        std::string output;
        EXPECT_EQ(RunTool({"gio", "launch", entry}, &output), 0) << output;
        EXPECT_TRUE(Poll([&] { return !Exists(entry); }, 30000)) << killedAt;
        for (const std::string& file : record_.files) {
            EXPECT_FALSE(Exists(file)) << file;
        }
        EXPECT_EQ(ReadFile(programDir_ + "/mine.txt"), "the user's");
        for (const char* folder : {"/hicolor/48x48/apps", "/hicolor/scalable/apps"}) {
            EXPECT_TRUE(Exists(pictures + folder)) << killedAt << ": " << folder;
        }
        ASSERT_EQ(unlink((prefix_ + "/share/icons").c_str()), 0);
        EXPECT_EQ(rmdir((prefix_ + "/share").c_str()), 0) << killedAt << ": nothing else stays";
    }
    unsetenv("MIREL_UI_HEADLESS");
}

// The entry that finishes the last step names the folders as the install
// and its menu entries name them, not as they resolve when it is written:
// an install through a link whose folder has since been given a name that
// no menu entry can hold (line breaks that would start keys of their own,
// bytes that are no UTF-8) still gets an entry that the desktop launches
// and that runs nothing but the rest of the step.
TEST_F(UninstallWithUserFiles, TheEntryThatFinishesTheLastStepNamesTheFoldersAsInstalled) {
    const std::string real = home_.Root() + "/real";
    prefix_ = home_.Root() + "/link";
    programDir_ = prefix_ + "/lib/mirel";
    const std::string entry = prefix_ + "/share/applications/mirel-uninstall.desktop";
    setenv("MIREL_UI_HEADLESS", "1", 1);
    for (const std::string& renamed :
         {home_.Root() + "/real\nExec=touch PWN7\nX=", home_.Root() + "/real\xFF"}) {
        MakeFolder(real);
        unlink(prefix_.c_str());
        MakeLink(real, prefix_);
        std::string log;
        ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
        ASSERT_TRUE(ParseUninstallRecord(ReadFile(programDir_ + "/uninstall.record"), &record_));
        ASSERT_EQ(rename(real.c_str(), renamed.c_str()), 0);
        ASSERT_EQ(unlink(prefix_.c_str()), 0);
        MakeLink(renamed, prefix_);
        // The removals name the folder as it resolves.
        ASSERT_NO_FATAL_FAILURE(KillAt(renamed + "/lib/mirel/uninstall.finishing"));

        const std::string text = ReadFile(entry);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11) << text;
        EXPECT_TRUE(IsUtf8Path(text)) << text;
        // Launched from the test's home, where a command of the folder's
        // name would leave its file.
        std::string output;
        EXPECT_EQ(RunTool({"/bin/sh", "-c", "cd \"$1\" && exec gio launch \"$2\"", "sh",
                           home_.Root(), entry},
                          &output),
                  0)
            << output;
        EXPECT_TRUE(Poll([&] { return !Exists(entry); }, 30000));
        for (const std::string& file : record_.files) {
            EXPECT_FALSE(Exists(file)) << file;
        }
        std::string left;
        RunTool({"find", renamed, "-mindepth", "1"}, &left);
        EXPECT_EQ(left, "") << "no folder the install made stays";
        EXPECT_FALSE(Exists(home_.Root() + "/PWN7"));
        ASSERT_EQ(rmdir(renamed.c_str()), 0);
    }
    unsetenv("MIREL_UI_HEADLESS");
}

// A last-step file that a disk fault cut inside its first line naming a
// folder the install made names another folder: the prefix, "/", a folder
// above the prefix or another program's folder in it. A reinstall takes no
// folder from such a file, so the uninstall after it finishes and leaves
// the other program's folder.
TEST_F(UninstallWithUserFiles, AReinstallTakesNoFolderFromADamagedLastStepFile) {
    const std::string others = prefix_ + "/share/icons/hi";
    MakeFolder(others);
    WriteFile(others + "/other.png", "another program's icon");
    const std::string lastStep = programDir_ + "/uninstall.finishing";
    const std::string record = ReadFile(programDir_ + "/uninstall.record");
    const size_t made = record.find("\nmade=");
    ASSERT_NE(made, std::string::npos);
    const std::string head = record.substr(0, made + 1) + "removal=begun\nmade=";
    for (const std::string& cut : {prefix_, std::string("/"), home_.Root(), others}) {
        WriteFile(lastStep, head + cut);
        std::string log;
        ASSERT_EQ(InstallInto(prefix_, &log), 0) << log;
        EXPECT_FALSE(Exists(lastStep)) << cut;
        UninstallPlan plan;
        std::wstring shown;
        ASSERT_EQ(PrepareUninstall(programDir_, &plan, &shown), RecordCheck::kAccepted) << cut;
        EXPECT_EQ(std::find(plan.made.begin(), plan.made.end(), cut), plan.made.end()) << cut;
        EXPECT_NE(std::find(plan.made.begin(), plan.made.end(), prefix_ + "/lib"), plan.made.end())
            << "the folders the first install made stay the install's own";
    }
    ASSERT_TRUE(UninstallFromMenu());
    ExpectOnlyTheDownloadsLeft();
    std::string left;
    RunTool({"find", prefix_, "-mindepth", "1"}, &left);
    EXPECT_EQ(left, prefix_ + "/share\n" + prefix_ + "/share/icons\n" + others + "\n" + others +
                        "/other.png\n");
}

// The last step with a file of the user's in the program folder: a kill at
// each of its removals is finished by the next click on the menu entry,
// which keeps the user's file and leaves nothing else.
class UninstallKilledInTheLastStep : public UninstallWithUserFiles,
                                     public ::testing::WithParamInterface<const char*> {};

TEST_P(UninstallKilledInTheLastStep, TheNextClickFinishesAndKeepsTheUsersFiles) {
    WriteFile(programDir_ + "/mine.txt", "the user's");
    const std::map<std::string, std::string> at = {
        {"the record", programDir_ + "/uninstall.record"},
        {"the uninstaller's skin", programDir_ + "/skin/MirelUninstallSkin/UninstallPackages.xml"},
        {"MirelUni", programDir_ + "/MirelUni"},
        {"the last step's file", programDir_ + "/uninstall.finishing"},
        {"the program folder", programDir_},
        {"the uninstaller's menu entry", prefix_ + "/share/applications/mirel-uninstall.desktop"},
    };
    ASSERT_NO_FATAL_FAILURE(KillAt(at.at(GetParam())));
    const std::string entry = prefix_ + "/share/applications/mirel-uninstall.desktop";
    ASSERT_TRUE(Exists(entry)) << "the menu entry stays while anything else does";
    ASSERT_NO_FATAL_FAILURE(ClickAgain());
    for (const std::string& file : record_.files) {
        EXPECT_FALSE(Exists(file)) << file;
    }
    EXPECT_EQ(ReadFile(programDir_ + "/mine.txt"), "the user's");
    std::string left;
    RunTool({"find", prefix_, "-mindepth", "1", "!", "-path", prefix_ + "/lib"}, &left);
    EXPECT_EQ(left, programDir_ + "\n" + programDir_ + "/mine.txt\n")
        << "only the user's file, in the folders on its way";
    EXPECT_FALSE(Exists(data_ + "/main"));
    EXPECT_FALSE(Exists(config_));
    EXPECT_EQ(ReadFile(data_ + "/papers/exam.mr"), "downloaded");
    // Nothing is left to click, and nothing runs again.
    EXPECT_FALSE(Exists(entry));
}

INSTANTIATE_TEST_SUITE_P(AtEachRemoval, UninstallKilledInTheLastStep,
                         ::testing::Values("the record", "the uninstaller's skin", "MirelUni",
                                           "the last step's file", "the program folder",
                                           "the uninstaller's menu entry"),
                         StepName);

}  // namespace
}  // namespace mirel::uninstall

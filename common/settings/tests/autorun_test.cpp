// The autostart entry as the desktop session runs it: written by the
// settings, read back and launched by GLib's desktop-entry loader, with
// stand-ins for the programs of the program folder that note how they were
// started.
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "common/settings/autorun.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "tests/support/poll.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::ReadFile;
using mirel::test::WriteFile;

class AutoRunLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = home_.Root() + "/program folder";
        ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(program_)));
        win::OverrideModuleFolderForTest(win::FromSystemPath(program_));
    }
    void TearDown() override { win::OverrideModuleFolderForTest(L""); }

    // A program of the program folder that writes its name and arguments
    // into "<name>.ran".
    void InstallStandIn(const std::string& name) {
        const std::string path = program_ + "/" + name;
        WriteFile(path, "#!/bin/sh\necho \"" + name + " $*\" > \"$0.ran\"\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    // Launches the written entry as the desktop session does; what the
    // started program noted, empty when nothing ran.
    std::string LaunchEntry(const std::string& started) {
        using AppInfoPtr = glib::GObjectPtr<GDesktopAppInfo>;
        const std::string entry = win::ToSystemPath(AutoRunEntryPath());
        const AppInfoPtr info =
            AppInfoPtr::Adopt(g_desktop_app_info_new_from_filename(entry.c_str()));
        if (!info) {
            ADD_FAILURE() << "GLib does not read the entry:\n" << ReadFile(entry);
            return "";
        }
        GPid pid = 0;
        GError* error = nullptr;
        const bool launched = g_desktop_app_info_launch_uris_as_manager(
            info.get(), nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
            [](GDesktopAppInfo*, GPid child, gpointer out) { *static_cast<GPid*>(out) = child; },
            &pid, &error);
        if (!launched) {
            ADD_FAILURE() << "the entry's command does not start: " << (error ? error->message : "")
                          << "\n"
                          << ReadFile(entry);
            g_clear_error(&error);
            return "";
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return ReadFile(program_ + "/" + started + ".ran");
    }

    mirel::test::TestHome home_;
    std::string program_;
};

TEST_F(AutoRunLaunch, WithoutTheLauncherTheEntryStartsTheProgramToHandOver) {
    InstallStandIn("MirelDesk");
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(LaunchEntry("MirelDesk"), "MirelDesk -mropen\n");
}

TEST_F(AutoRunLaunch, TheLauncherInstalledBesideTheProgramIsWhatTheEntryStarts) {
    InstallStandIn("MirelDesk");
    InstallStandIn("Kickstand");
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_EQ(LaunchEntry("Kickstand"), "Kickstand AutoStartMR\n");

    // The launcher gone, its entry would start nothing: the option shows as
    // not set, and choosing it again writes an entry that starts the program.
    ASSERT_EQ(unlink((program_ + "/Kickstand").c_str()), 0);
    EXPECT_FALSE(IsAutoRunSet());
    ASSERT_TRUE(SetAutoRun(true));
    EXPECT_TRUE(IsAutoRunSet());
    EXPECT_EQ(LaunchEntry("MirelDesk"), "MirelDesk -mropen\n");
}

}  // namespace

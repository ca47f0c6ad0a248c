/*
 * Tests how mirel::GetSetting picks a value. An environment variable named MIREL_ plus the
 * setting's name in capitals wins. Failing that, a value from the [Mirel] section of
 * config/mirel.ini in the program folder is used, and failing that, the built-in default. An empty
 * value at either level counts as unset. The tests also check the MIREL_DEBUG switch and that
 * win::OutputDebugString reaches stderr only while that switch is on.
 */
#include "platform/win/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/last_error.h"
#include "tests/support/test_home.h"

namespace {

TEST(Settings, EnvironmentOverridesTheBuiltInValue) {
    // Cleared first, so that a variable already in the environment cannot hide the built-in
    // default.
    unsetenv("MIREL_SERVICE_ROOT");
    EXPECT_EQ(mirel::GetSetting("service_root", "http://127.0.0.1"), "http://127.0.0.1");
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.2:8080", 1);
    EXPECT_EQ(mirel::GetSetting("service_root", "http://127.0.0.1"), "http://127.0.0.2:8080");
    setenv("MIREL_SERVICE_ROOT", "", 1);
    EXPECT_EQ(mirel::GetSetting("service_root", "x"), "x") << "an empty variable counts as unset";
}

TEST(Settings, DebugSwitch) {
    for (const char* on : {"1", "true", "on"}) {
        setenv("MIREL_DEBUG", on, 1);
        EXPECT_TRUE(mirel::IsDebugEnabled()) << on;
    }
    setenv("MIREL_DEBUG", "0", 1);
    EXPECT_FALSE(mirel::IsDebugEnabled());
    unsetenv("MIREL_DEBUG");
    EXPECT_FALSE(mirel::IsDebugEnabled());
}

TEST(Settings, ConfigFileOfTheProgramFolderComesBetween) {
    mirel::test::TestHome home;
    std::string program = home.Root() + "/program";
    // Points the program folder at the test home, so config/mirel.ini is read from there; it is
    // cleared with an empty path at the end, so later tests see the real folder.
    win::OverrideModuleFolderForTest(win::FromSystemPath(program));
    ASSERT_TRUE(win::CreateDirectoryTree(win::FromSystemPath(program + "/config")));
    mirel::test::WriteFile(program + "/config/mirel.ini",
                           "[Mirel]\nservice_root = \"http://10.0.0.1\"\nca_file=\n");
    unsetenv("MIREL_SERVICE_ROOT");
    unsetenv("MIREL_CA_FILE");
    // A marker code set before the reads. Comparing it afterwards shows that a read which opens
    // the ini file leaves no error code of its own.
    win::SetLastError(4242);
    EXPECT_EQ(mirel::GetSetting("service_root", "builtin"), "http://10.0.0.1");
    EXPECT_EQ(mirel::GetSetting("ca_file", "builtin"), "builtin") << "an empty value is unset";
    EXPECT_EQ(mirel::GetSetting("missing", "builtin"), "builtin");
    EXPECT_EQ(win::GetLastError(), 4242u) << "reading a setting keeps the last-error code";
    setenv("MIREL_SERVICE_ROOT", "http://env", 1);
    EXPECT_EQ(mirel::GetSetting("service_root", "builtin"), "http://env");
    win::OverrideModuleFolderForTest(L"");
}

TEST(Debug, OutputOnlyWhileTheSettingIsOn) {
    unsetenv("MIREL_DEBUG");
    testing::internal::CaptureStderr();
    // Sent while MIREL_DEBUG is unset, so the captured stderr must hold only the second message.
    win::OutputDebugString(L"hidden");
    setenv("MIREL_DEBUG", "1", 1);
    win::OutputDebugString(L"语文 shown\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "语文 shown\n");
}

}  // namespace

#include "platform/win/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(Settings, EnvironmentOverridesTheBuiltInValue) {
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

}  // namespace

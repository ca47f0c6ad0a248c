// The main of every test binary: before any test runs, the process gets a
// scratch home inside the build folder (HOME and the XDG folders), so a test
// run by hand behaves as one run by CTest and nothing reaches the real home. A GLib critical or
// warning of the test's own process (GTK's, GDK's, GLib's or ours) fails the test that was running,
// or the run when no test was.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::atomic<bool> g_outside_test_failed{false};

const char* FieldText(const GLogField* fields, gsize count, const char* key) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].length < 0) {
            return static_cast<const char*>(fields[i].value);
        }
    }
    return "";
}

GLogWriterOutput FailOnCriticals(GLogLevelFlags level, const GLogField* fields, gsize count,
                                 gpointer) {
    const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
    if (!(level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {
        return written;
    }
    const std::string what = std::string(FieldText(fields, count, "GLIB_DOMAIN")) + ": " +
                             FieldText(fields, count, "MESSAGE");
    if (testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "GLib " << ((level & G_LOG_LEVEL_CRITICAL) ? "critical" : "warning")
                      << " in the test's process: " << what;
    } else {
        g_outside_test_failed = true;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scratch = MIREL_TEST_SCRATCH;
    setenv("MIREL_TEST_SCRATCH", scratch.c_str(), 1);
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 1);
    setenv("MIREL_PRODUCT_DIR", MIREL_PRODUCT_DIR_PATH, 1);
    mkdir(scratch.c_str(), 0755);
    for (const char* sub : {"tmp", "data", "config", "cache"}) {
        mkdir((scratch + "/" + sub).c_str(), 0755);
    }
    setenv("TMPDIR", (scratch + "/tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    // What falls back to the home (the default download folder "~/Downloads",
    // made when needed) lands in the build folder too, also for the
    // programs the tests start.
    const std::string home = scratch + "/user-home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    // Windows of one test process must never be found by another running in
    // parallel: each process gets a runtime folder of its own.
    std::string runtime = scratch + "/run.XXXXXX";
    if (mkdtemp(runtime.data())) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // The desktop's settings (the file chooser's, GTK's) stay in the process:
    // a test writes none of the user's, and needs no session bus to try.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    g_log_set_writer_func(FailOnCriticals, nullptr, nullptr);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    if (g_outside_test_failed) {
        std::fprintf(stderr, "a GLib critical or warning outside any test (see above)\n");
        result = result ? result : 1;
    }
    return result;
}

// The main of every test binary: before any test runs, the process gets a
// scratch home inside the build folder, so a test run by hand behaves as one
// run by CTest and nothing reaches the real home.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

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
    // Windows of one test process must never be found by another running in
    // parallel: each process gets a runtime folder of its own.
    std::string runtime = scratch + "/run.XXXXXX";
    if (mkdtemp(runtime.data())) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return result;
}

/*
 * TestHome makes a folder of its own with mkdtemp under the scratch base and creates four
 * subfolders. It points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR at them for the
 * whole process. The destructor removes the tree unless MIREL_KEEP_TEST_HOME is set, but it does
 * not restore the environment. The free functions read, write and test files, and make repeatable
 * byte strings.
 */
#include "tests/support/test_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace mirel::test {

namespace {

// The order is MIREL_TEST_SCRATCH (made if missing), then TMPDIR, then /tmp.
std::string ScratchBase() {
    if (const char* scratch = getenv("MIREL_TEST_SCRATCH"); scratch && *scratch) {
        mkdir(scratch, 0755);
        return scratch;
    }
    if (const char* tmp = getenv("TMPDIR"); tmp && *tmp) {
        return tmp;
    }
    return "/tmp";
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

TestHome::TestHome() {
    std::string pattern = ScratchBase() + "/home.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        // root_ stays empty on this path, so the destructor removes nothing and the environment is
        // left unchanged.
        ADD_FAILURE() << "cannot create a test home under " << pattern;
        return;
    }
    root_ = buffer.data();
    for (const char* sub : {"/data", "/config", "/cache", "/tmp"}) {
        mkdir((root_ + sub).c_str(), 0755);
    }
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
}

TestHome::~TestHome() {
    if (!root_.empty() && !getenv("MIREL_KEEP_TEST_HOME")) {
        RemoveTree(root_);
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // ASSERT_TRUE returns only from WriteFile, so the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string MakeBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Each byte is the low 8 bits of one 32-bit draw. The standard defines std::mt19937's
        // sequence, so the same seed gives the same bytes on every platform.
        c = static_cast<char>(random());
    }
    return bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened yields no characters, so the result is empty.
    content << in.rdbuf();
    return content.str();
}

bool PathExists(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a missing target counts as absent.
    return stat(path.c_str(), &info) == 0;
}

}  // namespace mirel::test

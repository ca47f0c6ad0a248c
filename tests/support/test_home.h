#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirel::test {

// A fresh, empty home for one test: XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and TMPDIR point into a folder of its own under the build
// tree, so a test never touches the real home or another test's files.
// CTest runs each case in its own process, so changing the environment here
// is safe.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Root() const { return root_; }
    std::string DataHome() const { return root_ + "/data"; }
    std::string ConfigHome() const { return root_ + "/config"; }
    std::string Tmp() const { return root_ + "/tmp"; }

private:
    std::string root_;
};

// Writes a whole file; fails the current test when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// Bytes that look random, the same for the same seed: file contents a test
// serves, sends or packs and then compares.
std::string MakeBytes(size_t size, uint32_t seed);

}  // namespace mirel::test

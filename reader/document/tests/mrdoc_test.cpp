// The document tool: what it writes is standard AES-128-ECB under the given
// key, and the reader reads it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/crypto/base64.h"
#include "common/crypto/tests/openssl_reference.h"
#include "reader/document/document_loader.h"
#include "reader/document/tests/document_files.h"
#include "tests/support/test_home.h"

// posix_spawn receives the test's own environment, so the tool inherits the variables the test
// sets.
extern char** environ;

namespace mirel::reader {
namespace {

// The same key goes to the tool as --key, to OpenSSL through FromHex and to the reader through
// MIREL_DOCUMENT_KEY, so all three have to agree.
constexpr char kKey[] = "8f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Runs the tool and returns its exit code (-1 when it did not exit).
int RunMrdoc(const std::vector<std::string>& args) {
    // argv needs mutable char pointers, so the arguments are copied into strings that live until
    // the spawn ends.
    std::vector<char*> argv;
    std::string program = MRDOC_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal has no exit code, so it counts as -1, the same as a failed spawn.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(Mrdoc, WritesStandardCipherTextThatTheReaderReads) {
    mirel::test::TestHome home;
    const std::string input = test::FixtureDir() + "/papers.json";
    const std::string output = home.Tmp() + "/papers.mr";
    // --wrap 64 should cut the Base64 text into lines of at most 64 characters.
    ASSERT_EQ(RunMrdoc({"--key", kKey, "--wrap", "64", input, output}), 0);

    const std::string text = mirel::test::ReadFile(output);
    std::size_t lineStart = 0;
    for (std::size_t end; (end = text.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1) {
        EXPECT_LE(end - lineStart, 64u);
    }
    // lineStart reaches the end only when the last character is a newline, because the loop stops
    // after the last newline it finds.
    EXPECT_EQ(lineStart, text.size()) << "the text ends with a line break";

    // OpenSSL, not our cipher, deciphers it to the JSON and its NUL padding.
    const std::string json = mirel::test::ReadFile(input);
    const std::vector<std::uint8_t> plain = mirel::test::OpenSslEcb(
        false, mirel::test::FromHex(kKey), Base64Decode(text), /*padded=*/false);
    // The length is rounded up to whole 16-byte blocks; a 100-byte JSON gives 112 bytes.
    ASSERT_EQ(plain.size(), (json.size() + 15) / 16 * 16);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + json.size()), json);
    for (std::size_t i = json.size(); i < plain.size(); ++i) {
        EXPECT_EQ(plain[i], 0);
    }

    test::ScopedEnv setting("MIREL_DOCUMENT_KEY", kKey);
    QuestionEntryList entries;
    std::string page;
    EXPECT_EQ(LoadDocument(page, test::Wide(output), 1, entries), DocumentStatus::kRendered);
    // Answers are shown (1), so the page includes the explanation text.
    EXPECT_NE(page.find("P2 explained"), std::string::npos);
}

TEST(Mrdoc, RefusesBadArgumentsWithoutWritingAnything) {
    mirel::test::TestHome home;
    const std::string input = test::FixtureDir() + "/papers.json";
    const std::string output = home.Tmp() + "/out.mr";
    const std::string withNul = home.Tmp() + "/nul.json";
    // The explicit length of 5 keeps the embedded NUL that a C-string literal would cut off.
    mirel::test::WriteFile(withNul, std::string("{}\0{}", 5));
    struct Case {
        std::vector<std::string> args;
        // Exit code 2 covers usage errors (missing arguments, a short key, a non-numeric wrap),
        // and 1 covers an input that is missing or contains a NUL.
        int code;
    } cases[] = {
        {{}, 2},
        {{input}, 2},
        {{"--key", "12345", input, output}, 2},
        {{"--wrap", "wide", input, output}, 2},
        {{home.Tmp() + "/missing.json", output}, 1},
        {{withNul, output}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunMrdoc(c.args), c.code);
        // Each case checks that no output file exists afterwards, so a refused run must not leave
        // a partial file.
        EXPECT_FALSE(mirel::test::PathExists(output));
    }
}

}  // namespace
}  // namespace mirel::reader

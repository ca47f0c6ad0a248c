// The program's window messages live in one file and in its table, whose
// build-time check keeps their numbers apart: a message declared elsewhere,
// or left out of the table, would escape that check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTableFile[] = "desk/core/posted/mrdk_messages.h";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the window messages a source text declares.
std::vector<std::string> DeclaredMessages(const std::string& text) {
    static const std::regex declaration(R"(constexpr\s+win::UINT\s+(WM_\w+)\s*=)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1].str());
    }
    return names;
}

TEST(ProgramMessages, AllAreDeclaredInTheOneFileAndListedInItsTable) {
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path root(source);
    for (const auto& entry : fs::recursive_directory_iterator(root / "desk")) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) {
            continue;
        }
        if (fs::relative(path, root) == fs::path(kTableFile)) {
            continue;
        }
        EXPECT_EQ(DeclaredMessages(ReadText(path)), std::vector<std::string>{})
            << fs::relative(path, root) << " declares a window message of its own";
    }
    const std::vector<std::string> declared = DeclaredMessages(ReadText(root / kTableFile));
    EXPECT_EQ(declared.size(), std::size(kProgramMessages))
        << "a message of " << kTableFile << " is missing from kProgramMessages";
}

}  // namespace

// MirelDesk's folders stand in floors, and an include only ever points down:
// a lower floor reaches a higher one through an interface the higher one
// implements, never by naming its headers. Features share a floor and stay
// apart. A test may borrow the fixtures (anything under a tests/ folder) of
// a higher floor, since it runs the real window its feature lives in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the top. Folders of one floor are features: none includes another.
struct Floor {
    int level;
    const char* folder;
};
constexpr Floor kFloors[] = {
    {0, "program"}, {1, "mainwnd"},  {2, "account"},  {2, "pages"},   {2, "voice"},
    {2, "video"},   {2, "settings"}, {2, "feedback"}, {2, "notices"}, {2, "transfer_windows"},
    {3, "shell"},   {4, "browser"},  {5, "transfer"}, {6, "ui"},      {7, "core"},
};
constexpr int kFeatureLevel = 2;

std::optional<Floor> FloorOf(const std::string& folder) {
    for (const Floor& floor : kFloors) {
        if (folder == floor.folder) {
            return floor;
        }
    }
    return std::nullopt;
}

// "desk/<folder>/..." -> "<folder>".
std::string TopFolder(const std::string& path) {
    const auto first = path.find('/');
    const auto second = path.find('/', first + 1);
    return path.substr(first + 1, second - first - 1);
}

bool InTestsFolder(const std::string& path) {
    return path.find("/tests/") != std::string::npos;
}

// The includes of the file that name one of the given top folders.
std::vector<std::string> IncludesOf(const fs::path& file, const std::regex& include) {
    std::ifstream in(file);
    std::vector<std::string> targets;
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, match, include)) {
            targets.push_back(match[1].str());
        }
    }
    return targets;
}

std::vector<std::string> DeskIncludes(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s+\"(desk/[^\"]+)\")");
    return IncludesOf(file, include);
}

// Calls visit(from, file) for every source file under root/folder.
template <typename Visit>
void ForEachSource(const fs::path& root, const char* folder, Visit visit) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) {
            visit(fs::relative(path, root).generic_string(), path);
        }
    }
}

// Why the include breaks the floors; empty when it keeps them.
std::string Breach(const std::string& from, const std::string& to) {
    const std::string from_folder = TopFolder(from);
    const std::string to_folder = TopFolder(to);
    if (from_folder == to_folder) {
        return {};
    }
    if (InTestsFolder(from) && InTestsFolder(to)) {
        return {};
    }
    const std::optional<Floor> lower = FloorOf(from_folder);
    const std::optional<Floor> upper = FloorOf(to_folder);
    if (!lower || !upper) {
        return "names a folder that stands on no floor";
    }
    if (upper->level == lower->level && upper->level == kFeatureLevel) {
        return "one feature includes another";
    }
    if (upper->level <= lower->level) {
        return "includes a floor above it";
    }
    return {};
}

TEST(DeskFloors, EveryIncludePointsDownAndNoFeatureIncludesAnother) {
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ForEachSource(fs::path(source), "desk", [](const std::string& from, const fs::path& path) {
        for (const std::string& to : DeskIncludes(path)) {
            const std::string breach = Breach(from, to);
            if (!breach.empty()) {
                ADD_FAILURE() << from << " -> " << to << ": " << breach;
            }
        }
    });
}

// The suite's programs stand beside each other on common/: MirelReader and
// MirelUni include nothing of MirelDesk or of each other, and common/ none
// of the three.
std::string SuiteBreach(const std::string& from, const std::string& to) {
    const std::string from_top = from.substr(0, from.find('/'));
    const std::string to_top = to.substr(0, to.find('/'));
    if (from_top == to_top || to_top == "common") {
        return {};
    }
    return from_top == "common" ? "common/ includes a program" : "one program includes another";
}

TEST(SuiteFloors, ReaderAndUninstallStandOnCommonBesideDesk) {
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    static const std::regex include(
        R"(^\s*#\s*include\s+\"((?:desk|reader|uninstall|common)/[^\"]+)\")");
    for (const char* folder : {"common", "reader", "uninstall"}) {
        ForEachSource(fs::path(source), folder, [](const std::string& from, const fs::path& path) {
            for (const std::string& to : IncludesOf(path, include)) {
                const std::string breach = SuiteBreach(from, to);
                if (!breach.empty()) {
                    ADD_FAILURE() << from << " -> " << to << ": " << breach;
                }
            }
        });
    }
    EXPECT_EQ(SuiteBreach("reader/a.cpp", "desk/core/b.h"), "one program includes another");
    EXPECT_EQ(SuiteBreach("common/a.cpp", "uninstall/b.h"), "common/ includes a program");
    EXPECT_EQ(SuiteBreach("uninstall/a.cpp", "common/net/b.h"), "");
}

// The rule itself, on made-up paths, so a change to it is a change seen.
TEST(DeskFloors, TheRuleReadsPathsAsTheFloorsSay) {
    struct Case {
        const char* from;
        const char* to;
        bool keeps;
    };
    const Case cases[] = {
        {"desk/mainwnd/a.cpp", "desk/pages/home/b.h", true},
        {"desk/pages/home/a.cpp", "desk/pages/b.h", true},
        {"desk/account/a.cpp", "desk/shell/b.h", true},
        {"desk/core/messages/a.cpp", "desk/core/session/b.h", true},
        {"desk/pages/home/tests/a.cpp", "desk/mainwnd/tests/fixture.h", true},
        {"desk/core/a.cpp", "desk/program/b.h", false},
        {"desk/pages/a.cpp", "desk/mainwnd/b.h", false},
        {"desk/pages/tests/a.cpp", "desk/mainwnd/b.h", false},
        {"desk/pages/a.cpp", "desk/account/b.h", false},
        {"desk/transfer/a.cpp", "desk/browser/b.h", false},
        {"desk/shell/a.cpp", "desk/nowhere/b.h", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Breach(c.from, c.to).empty(), c.keeps) << c.from << " -> " << c.to;
    }
}

}  // namespace

// Each feature of the main window finds its controls only in the region of
// the window's skin that the window lends it (desk/shell/control_region.h):
// no feature names a control of the window's tree outside its region. The
// test reads the skins (the main window's, the pages the window builds into
// it and the pages the native pages build there) and every wide string of a
// feature's sources that names a control of that tree: such a name must lie
// inside the feature's region or in a skin file the feature builds itself.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A feature's folder under desk/ and the controls of the window's skin its
// region is made of (none: the feature builds its own windows only).
struct FeatureRegion {
    const char* folder;
    std::vector<const char*> roots;
};

const std::vector<FeatureRegion>& Regions() {
    static const std::vector<FeatureRegion> regions = {
        {"desk/pages/home", {"TopNavigator", "RightNavigator", "msctProvinceBar"}},
        {"desk/pages/famous", {"MXHJTopLayout"}},
        {"desk/pages/codesearch", {"layoutZNJF"}},
        {"desk/pages/answer", {}},
        {"desk/pages/panel", {"VerticalLayoutLogin", "VerticalLayoutLogOut"}},
        {"desk/pages", {}},
        {"desk/account", {}},
        {"desk/feedback", {}},
        {"desk/notices", {}},
        {"desk/settings", {}},
        {"desk/voice", {}},
        {"desk/video", {}},
        {"desk/transfer_windows", {}},
    };
    return regions;
}

// Names of the window's controls a feature writes for something else than
// a control of the window, with the reason: the famous-school section's key
// names the folder of its pictures, and the feedback window compares the
// size notices of its own window with the name the browser area has in
// every window that lays a browser out.
const std::map<std::string, std::set<std::string>>& KnownExceptions() {
    static const std::map<std::string, std::set<std::string>> known = {
        {"desk/pages/famous", {"mxhj"}},
        {"desk/feedback", {"layout_browser"}},
    };
    return known;
}

// The window's own skin and the pages the window builds into it.
constexpr const char* kWindowSkin = "main_frame.xml";
constexpr const char* kWindowPages[] = {"MSCTPage.xml"};

// A skin's controls as a tree of names.
struct Node {
    std::string name;
    std::vector<Node> children;
};

class Skins {
public:
    explicit Skins(fs::path folder) : folder_(std::move(folder)) {}

    // The file's tree, its custom tags (a tag that is the name of a skin
    // file) and Include elements expanded; nothing when it cannot be read.
    std::optional<Node> Load(const std::string& file, int depth = 0) const {
        const std::optional<fs::path> path = Locate(file);
        if (!path || depth > 8) {
            return std::nullopt;
        }
        TiXmlDocument doc;
        if (!doc.LoadFile(path->string().c_str(), TIXML_ENCODING_UTF8)) {
            return std::nullopt;
        }
        Node root;
        for (const TiXmlElement* e = doc.RootElement(); e; e = e->NextSiblingElement()) {
            Read(*e, root, depth);
        }
        return root;
    }

    std::optional<fs::path> Locate(const std::string& file) const {
        const fs::path direct = folder_ / file;
        if (fs::is_regular_file(direct)) {
            return direct;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.is_regular_file() && entry.path().filename() == fs::path(file).filename()) {
                return entry.path();
            }
        }
        return std::nullopt;
    }

private:
    void Read(const TiXmlElement& element, Node& parent, int depth) const {
        const std::string tag = element.Value();
        if (tag == "Font" || tag == "Default" || tag == "Image") {
            // The skin's resources, named for their kind, are no controls.
            return;
        }
        if (tag == "Include") {
            const char* source = element.Attribute("source");
            if (source) {
                if (std::optional<Node> included = Load(source, depth + 1)) {
                    for (Node& child : included->children) {
                        parent.children.push_back(std::move(child));
                    }
                }
            }
            return;
        }
        Node node;
        if (const char* name = element.Attribute("name")) {
            node.name = name;
        }
        if (tag != "Window" && fs::is_regular_file(folder_ / (tag + ".xml"))) {
            // A custom tag of the window: its skin file's root takes the tag's
            // place (and keeps the tag's name).
            if (std::optional<Node> custom = Load(tag + ".xml", depth + 1)) {
                for (Node& child : custom->children) {
                    if (node.name.empty()) {
                        node.name = child.name;
                    }
                    for (Node& grandchild : child.children) {
                        node.children.push_back(std::move(grandchild));
                    }
                }
            }
        }
        for (const TiXmlElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement()) {
            Read(*e, node, depth);
        }
        parent.children.push_back(std::move(node));
    }

    fs::path folder_;
};

void AddNames(const Node& node, std::set<std::string>& names) {
    if (!node.name.empty()) {
        names.insert(node.name);
    }
    for (const Node& child : node.children) {
        AddNames(child, names);
    }
}

const Node* FindNode(const Node& node, const std::string& name) {
    if (node.name == name) {
        return &node;
    }
    for (const Node& child : node.children) {
        if (const Node* found = FindNode(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The wide string literals of a source text.
std::vector<std::string> WideStrings(const std::string& text) {
    static const std::regex literal(R"re(L"((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The feature of the longest folder of the table that holds the file.
const FeatureRegion* FeatureOf(const std::string& path) {
    const FeatureRegion* best = nullptr;
    for (const FeatureRegion& region : Regions()) {
        const std::string folder = std::string(region.folder) + "/";
        if (path.rfind(folder, 0) == 0 &&
            (!best || folder.size() > std::string(best->folder).size() + 1)) {
            best = &region;
        }
    }
    return best;
}

bool IsProductSource(const std::string& path) {
    for (const char* skip : {"/tests/", "/fuzz/", "/bench/"}) {
        if (path.find(skip) != std::string::npos) {
            return false;
        }
    }
    const std::string ext = fs::path(path).extension().string();
    return ext == ".h" || ext == ".cpp";
}

// A feature's sources (relative path, text) and the skin files they name.
struct FeatureSources {
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> skins;
};

std::map<const FeatureRegion*, FeatureSources> ReadFeatures(const fs::path& root,
                                                            const Skins& skins) {
    std::map<const FeatureRegion*, FeatureSources> features;
    for (const auto& entry : fs::recursive_directory_iterator(root / "desk")) {
        const std::string path = fs::relative(entry.path(), root).generic_string();
        const FeatureRegion* feature = FeatureOf(path);
        if (!entry.is_regular_file() || !feature || !IsProductSource(path)) {
            continue;
        }
        FeatureSources& sources = features[feature];
        sources.files.emplace_back(path, ReadFile(entry.path()));
        for (const std::string& text : WideStrings(sources.files.back().second)) {
            if (fs::path(text).extension() == ".xml" && skins.Locate(text)) {
                sources.skins.insert(text);
            }
        }
    }
    return features;
}

// The names of a region: its roots' subtrees in the window's tree and the
// controls of the feature's own skin files.
std::set<std::string> RegionNames(const FeatureRegion& region, const Node& window,
                                  const std::set<std::string>& own_skins, const Skins& skins) {
    std::set<std::string> names;
    for (const char* root : region.roots) {
        if (const Node* node = FindNode(window, root)) {
            AddNames(*node, names);
        } else {
            ADD_FAILURE() << region.folder << ": its region's " << root
                          << " is no control of the window's skin";
        }
    }
    for (const std::string& skin : own_skins) {
        if (std::optional<Node> tree = skins.Load(skin)) {
            AddNames(*tree, names);
        }
    }
    return names;
}

// The names a feature's sources write that are the window's and not in its
// region: "<path>: <name>".
std::vector<std::string> Trespasses(const FeatureSources& sources,
                                    const std::set<std::string>& window_names,
                                    const std::set<std::string>& region_names,
                                    const std::set<std::string>& known) {
    std::vector<std::string> found;
    for (const auto& [path, text] : sources.files) {
        for (const std::string& name : WideStrings(text)) {
            if (window_names.count(name) && !region_names.count(name) && !known.count(name)) {
                found.push_back(path + ": " + name);
            }
        }
    }
    return found;
}

fs::path SourceRoot() {
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    return source ? fs::path(source) : fs::path();
}

TEST(FeatureRegions, EachFeatureNamesOnlyTheControlsOfItsOwnRegion) {
    const fs::path root = SourceRoot();
    ASSERT_FALSE(root.empty());
    const Skins skins(root / "skin" / "MirelDesk");
    std::optional<Node> window = skins.Load(kWindowSkin);
    ASSERT_TRUE(window) << kWindowSkin;
    for (const char* page : kWindowPages) {
        std::optional<Node> tree = skins.Load(page);
        ASSERT_TRUE(tree) << page;
        window->children.push_back(std::move(*tree));
    }
    const auto features = ReadFeatures(root, skins);
    // The pages a feature builds into the window's region are of the
    // window's tree too: another feature may not name them either.
    for (const auto& [feature, sources] : features) {
        if (feature->roots.empty()) {
            continue;
        }
        for (const std::string& skin : sources.skins) {
            if (std::optional<Node> tree = skins.Load(skin)) {
                window->children.push_back(std::move(*tree));
            }
        }
    }
    std::set<std::string> window_names;
    AddNames(*window, window_names);
    ASSERT_TRUE(window_names.count("layoutSY"));
    ASSERT_TRUE(window_names.count("EditZNJFSearch"));

    for (const auto& [feature, sources] : features) {
        const auto known = KnownExceptions().find(feature->folder);
        const std::set<std::string> none;
        for (const std::string& trespass :
             Trespasses(sources, window_names, RegionNames(*feature, *window, sources.skins, skins),
                        known == KnownExceptions().end() ? none : known->second)) {
            ADD_FAILURE() << trespass << " is a control of the main window outside the region of "
                          << feature->folder;
        }
    }
}

// The rule on a made-up window of two regions, so that a change to it is a
// change seen.
TEST(FeatureRegions, ANameOfAnotherRegionIsATrespass) {
    Node window{"root",
                {Node{"left", {Node{"leftButton", {}}}}, Node{"right", {Node{"rightList", {}}}}}};
    std::set<std::string> window_names;
    AddNames(window, window_names);
    const FeatureRegion left{"desk/left", {"left"}};
    const std::set<std::string> region_names = RegionNames(left, window, {}, Skins(fs::path()));
    FeatureSources sources;
    sources.files.emplace_back("desk/left/a.cpp",
                               "Find(L\"leftButton\"); Find(L\"rightList\"); Text(L\"other\");");
    EXPECT_EQ(Trespasses(sources, window_names, region_names, {}),
              std::vector<std::string>{"desk/left/a.cpp: rightList"});
    EXPECT_TRUE(Trespasses(sources, window_names, region_names, {"rightList"}).empty());
}

}  // namespace

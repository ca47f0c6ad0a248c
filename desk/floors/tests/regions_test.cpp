// Each feature of the main window finds its controls only in the region of
// the window's skin that the window lends it (desk/shell/control_region.h):
// no feature names a control of the window's tree outside its region, and
// the window names none inside a region it lends. The test reads the skins
// (the main window's, the pages the window builds into it and the pages the
// native pages build there) and every wide string of a feature's sources and
// of the window's own that names a control of that tree: a feature's name
// must lie inside its region or in a skin file it builds itself; the
// window's must lie outside every lent region.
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

// The main window's own sources (tests aside).
constexpr const char* kWindowFolder = "desk/mainwnd";

// Names inside a lent region that a file of the window writes, with the
// reason. The window takes every notice of its skin: it compares the
// sender's name to pass a click, a focus or the pointer on to the part
// whose control it is (the home lists' buttons and tabs, the native pages'
// buttons that need a member signed in first, the user panel's rows that
// open the personal centre, the change-user button), and reads where the
// member's picture and name stand to put the user card and the change-user
// pop-up there, and tells the member's picture under the pointer from the
// rest (the personal-centre picture rests away from it); it does not change
// those controls. Each pointer move reaches the features, whose controls
// take their look there.
const std::map<std::string, std::set<std::string>>& WindowExceptions() {
    static const std::map<std::string, std::set<std::string>> known = {
        {"desk/mainwnd/control_clicks.cpp",
         {"ButtonLeft",
          "ButtonRight",
          "ButtonSee",
          "ButtonSwitch",
          "recommendteacher",
          "recommendschool",
          "loginBtn",
          "registerBtn",
          "ButtonSwitchLogin",
          "AttentionButton",
          "CancelAttentionButton",
          "ButtonCareMXHJ",
          "ButtonCareMXHJ1",
          "btnZNJFOK",
          "ButtonLoginPic",
          "LoginSchoolLabel",
          "loginGradeLabel",
          "loginTeacherSchool",
          "loginKeMu",
          "ChangeCount"}},
        {"desk/mainwnd/main_frame.cpp", {"ButtonLoginPic"}},
        {"desk/mainwnd/main_frame_messages.cpp", {"ButtonLoginPic"}},
        {"desk/mainwnd/main_frame_tray.cpp", {"ButtonSwitchLogin", "ChangeCount"}},
        {"desk/mainwnd/notify_router.cpp", {"ButtonAreaWndMXHJ"}},
        {"desk/mainwnd/user_panel.cpp", {"ButtonLoginPic"}},
        {"desk/mainwnd/hover_effects.cpp", {"ButtonLoginPic"}},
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

// The window's sources (relative path, text).
FeatureSources ReadWindow(const fs::path& root) {
    FeatureSources sources;
    for (const auto& entry : fs::recursive_directory_iterator(root / kWindowFolder)) {
        const std::string path = fs::relative(entry.path(), root).generic_string();
        if (entry.is_regular_file() && IsProductSource(path)) {
            sources.files.emplace_back(path, ReadFile(entry.path()));
        }
    }
    return sources;
}

bool IsRootOfAny(const std::map<const FeatureRegion*, FeatureSources>& features,
                 const std::string& name) {
    for (const auto& [feature, sources] : features) {
        for (const char* root : feature->roots) {
            if (name == root) {
                return true;
            }
        }
    }
    return false;
}

// The window's own names: its tree's, but none inside a region's root.
void AddOwnNames(const Node& node, const std::map<const FeatureRegion*, FeatureSources>& features,
                 std::set<std::string>& names) {
    if (!node.name.empty()) {
        names.insert(node.name);
    }
    if (IsRootOfAny(features, node.name)) {
        return;
    }
    for (const Node& child : node.children) {
        AddOwnNames(child, features, names);
    }
}

// The names the window lends in its tree `frame` (its skin and its own
// pages): inside each region's roots, not the roots themselves (the window
// lays a root out: shows, hides and sizes it, as it does the places where
// the pages go), and the pages the features build into their regions. A
// name the window's own part of the tree holds too is the window's.
std::set<std::string> LentNames(const Node& frame,
                                const std::map<const FeatureRegion*, FeatureSources>& features,
                                const Skins& skins) {
    std::set<std::string> lent;
    for (const auto& [feature, sources] : features) {
        for (const char* root : feature->roots) {
            if (const Node* node = FindNode(frame, root)) {
                for (const Node& child : node->children) {
                    AddNames(child, lent);
                }
            }
        }
        if (feature->roots.empty()) {
            continue;
        }
        for (const std::string& skin : sources.skins) {
            if (std::optional<Node> tree = skins.Load(skin)) {
                AddNames(*tree, lent);
            }
        }
    }
    std::set<std::string> own;
    AddOwnNames(frame, features, own);
    for (const std::string& name : own) {
        lent.erase(name);
    }
    return lent;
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
    const Node frame = *window;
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
    const std::set<std::string> lent = LentNames(frame, features, skins);
    ASSERT_TRUE(lent.count("tab_main"));
    const FeatureSources window_sources = ReadWindow(root);
    for (const auto& [path, text] : window_sources.files) {
        FeatureSources file;
        file.files.emplace_back(path, text);
        const auto known = WindowExceptions().find(path);
        const std::set<std::string> none;
        for (const std::string& trespass : Trespasses(
                 file, lent, none, known == WindowExceptions().end() ? none : known->second)) {
            ADD_FAILURE() << trespass << " is a control of a region the main window lends";
        }
    }
}

// The rule on a made-up window of two regions, so that a change to it is a
// change seen.
TEST(FeatureRegions, ANameOfAnotherRegionIsATrespass) {
    Node window{"root",
                {Node{"left", {Node{"leftButton", {}}, Node{"close", {}}}},
                 Node{"right", {Node{"rightList", {}}}}, Node{"close", {}}}};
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

    // The window lays the region's root out; what is inside is the feature's,
    // but for a name the window's own part holds too.
    std::map<const FeatureRegion*, FeatureSources> features;
    features[&left];
    FeatureSources window_sources;
    window_sources.files.emplace_back("desk/mainwnd/b.cpp",
                                      "Find(L\"left\"); Find(L\"leftButton\"); Find(L\"close\");");
    EXPECT_EQ(Trespasses(window_sources, LentNames(window, features, Skins(fs::path())), {}, {}),
              std::vector<std::string>{"desk/mainwnd/b.cpp: leftButton"});
}

}  // namespace

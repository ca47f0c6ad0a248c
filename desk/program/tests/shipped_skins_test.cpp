// Every skin the project ships (skin/, the gallery's) builds without one
// report from the kit: no unknown element or attribute, no number that does
// not read, nothing out of place. Tags that a window makes through its
// builder callback are made here by the same callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desk/mainwnd/main_frame.h"
#include "desk/ui/button_gif.h"
#include "platform/duilib/ui_lib.h"
#include "platform/duilib/ui_text.h"
#include "platform/win/ui/message_loop.h"

using namespace DuiLib;

namespace {

namespace fs = std::filesystem;

using MakeControl = std::function<CControlUI*(LPCTSTR, CPaintManagerUI*)>;

class Callback : public IDialogBuilderCallback {
public:
    Callback(MakeControl make, CPaintManagerUI* pm) : make_(std::move(make)), pm_(pm) {}
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return make_(pstrClass, pm_); }

private:
    MakeControl make_;
    CPaintManagerUI* pm_;
};

CControlUI* MenuControl(LPCTSTR cls, CPaintManagerUI*) {
    CMenuWnd menu;  // never opened: only its builder callback serves
    return menu.CreateControl(cls);
}

// The callback of the window that builds each skin, by the skin's path
// below the source folder; skins not named here are built without one.
const std::map<std::string, MakeControl>& Callbacks() {
    static const std::map<std::string, MakeControl> callbacks = {
        {"skin/MirelDesk/main_frame.xml", &CreateMainFrameControl},
        {"skin/MirelDesk/MSCTPage.xml", &CreateMainFrameControl},
        {"skin/MirelDesk/DisableWnd.xml",
         [](LPCTSTR cls, CPaintManagerUI*) { return CreateButtonGifControl(cls); }},
        {"desk/program/gallery/gallery.xml",
         [](LPCTSTR cls, CPaintManagerUI*) { return CreateButtonGifControl(cls); }},
        {"desk/program/gallery/gallery_menu.xml", &MenuControl},
        {"skin/MirelDesk/TrayMenu.xml", &MenuControl},
    };
    return callbacks;
}

std::string SourceDir() {
    const char* dir = getenv("MIREL_SOURCE_DIR");
    return dir ? dir : ".";
}

std::vector<std::string> ShippedSkins() {
    std::vector<std::string> skins;
    fs::path source = SourceDir();
    for (const fs::path& folder : {source / "skin", source / "desk/program/gallery"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                skins.push_back(fs::relative(entry.path(), source).generic_string());
        }
    }
    return skins;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(ShippedSkins, BuildWithoutAReport) {
    ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
    std::vector<std::string> skins = ShippedSkins();
    ASSERT_GE(skins.size(), 10u);
    for (const auto& [skin, make] : Callbacks()) {
        EXPECT_NE(std::find(skins.begin(), skins.end(), skin), skins.end())
            << skin << " is gone: its callback names no skin";
    }
    std::vector<SkinReport> reports;
    SetSkinFailureReporter([&](const SkinReport& report) { reports.push_back(report); });
    for (const std::string& skin : skins) {
        SCOPED_TRACE(skin);
        fs::path path = fs::path(SourceDir()) / skin;
        // Each program reads its skins from their own folder.
        CPaintManagerUI::SetResourcePath(Wide(path.parent_path().string() + "/").c_str());
        CPaintManagerUI pm;
        auto found = Callbacks().find(skin);
        std::unique_ptr<Callback> callback;
        if (found != Callbacks().end())
            callback = std::make_unique<Callback>(found->second, &pm);
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(
            builder.Create(Wide(path.filename().string()).c_str(), L"xml", callback.get(), &pm));
        EXPECT_NE(root, nullptr) << ToUtf8(builder.GetLastErrorMessage());
        for (const SkinReport& report : reports) {
            ADD_FAILURE() << "problem " << static_cast<int>(report.problem) << " in "
                          << ToUtf8(report.file) << ", " << ToUtf8(report.control) << " "
                          << ToUtf8(report.name) << ", " << ToUtf8(report.attribute) << "=\""
                          << ToUtf8(report.value) << "\"";
        }
        reports.clear();
    }
    SetSkinFailureReporter(nullptr);
}

}  // namespace

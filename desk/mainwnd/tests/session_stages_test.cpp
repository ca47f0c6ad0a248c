// The session's stages with the real main window: every part starts to
// listen after the window's sections, and the state owners after the
// views, the reverse of the stages; a sign-in still reaches the level and
// the region first, then the views, and last the sections, which reload
// with the member's level.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/recording_parts.h"
#include "desk/mainwnd/window_routes.h"

namespace {

using cef_test::RunUntil;

// The recording parts with the account side applying a sign-in's level as
// the real one does; each view notes the level in force as it hears the
// sign-in, and whether the sections had reloaded before (they leave the
// question-selection tab the test makes current).
class StageParts : public main_frame_test::RecordingParts {
public:
    void SetEducation(AccountArea& area, int level, bool tell) override {
        RecordingParts::SetEducation(area, level, tell);
        area.Account().ChooseLevel(level);
    }
    void LoadHomeLists(HomeListArea& area, int province) override {
        Heard(area, "LoadHomeLists " + std::to_string(province));
    }
    void FillUserPanel(MainWindowHost& window, const UserRecord& user) override {
        Heard(window, "FillUserPanel " + std::to_string(user.mid));
    }
    void ReloadForUser(NativePageArea& area) override { Heard(area, "ReloadForUser"); }

private:
    void Heard(MainWindowHost& window, const std::string& call) {
        const bool sections_first = window.Navigator().CurrentTab() != kSectionTx;
        calls.push_back(call + " at level " + std::to_string(window.Account().EducationLevel()) +
                        (sections_first ? " after the sections" : ""));
    }
};

using SessionStagesTest = main_frame_test::MainFrameFixture;

TEST_F(SessionStagesTest, TheSectionsReloadLastWithTheNewLevelWhateverTheOrderOfListening) {
    // The window alone: its overlay and sections listen first.
    MainFrame* frame = Open();
    StageParts parts;
    // Routes of their own, apart from the window's: only their listening
    // matters here. The views, then the state owners.
    WindowRoutes routes;
    parts.FollowWindow(routes, *frame);
    parts.RouteMessages(routes, static_cast<HomeListArea&>(*frame));
    parts.RouteMessages(routes, frame->Sections());
    parts.RouteMessages(routes, static_cast<AccountArea&>(*frame));
    parts.FollowSession(session_);
    frame->Navigator().SetCurrentTab(kSectionTx);
    ASSERT_EQ(session_.EducationLevel(), 2);

    UserRecord member;
    member.mid = 7;
    member.nickname = "m";
    member.province = 4;
    member.currentEdu = 1;
    session_.SignIn(member);

    ASSERT_EQ(parts.calls.size(), 5u);
    EXPECT_EQ(std::set<std::string>(parts.calls.begin(), parts.calls.begin() + 2),
              (std::set<std::string>{"SetEducation 1 quiet", "SaveUserRegion 7 4"}))
        << "the state owners hear first";
    EXPECT_EQ(std::set<std::string>(parts.calls.begin() + 2, parts.calls.end()),
              (std::set<std::string>{"FillUserPanel 7 at level 1", "LoadHomeLists 4 at level 1",
                                     "ReloadForUser at level 1"}))
        << "the views hear with the member's level, before the sections";
    EXPECT_EQ(frame->Navigator().CurrentTab(), kSectionMsct);
    EXPECT_TRUE(RunUntil([&] {
        CefRefPtr<CefBrowser> msct = web_client_->Sections().BrowserOf(kSectionMsct);
        return msct &&
               msct->GetMainFrame()->GetURL().ToString().find("currentEdu=1") != std::string::npos;
    })) << "the famous-teacher section reopens at the member's level";
}

}  // namespace

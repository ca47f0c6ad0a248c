// A change of user in the real main window with its account side and user
// panel, against the local test service and its home page: whichever member
// asks (a senior student on the home section, whose page the change
// reloads, or a junior-level teacher, whose tab strip has no home tab), the
// tab strip, the section on show and the caption end in one signed-out
// state behind the sign-in window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/sysutil/text_conversion.h"
#include "desk/account/card/change_user_popup.h"
#include "desk/account/card/main_account_windows.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/pages/panel/main_user_panel.h"

namespace {

using cef_test::RunUntil;

class ChangeUserTest : public main_frame_test::MainFrameFixture {
protected:
    void TearDown() override {
        MainFrameFixture::TearDown();
        accounts_.reset();
    }

    // The window with the account side (its sign-in window only counted)
    // and the user panel, its home page read to its end.
    void OpenWindow() {
        accounts_ = std::make_unique<MainAccountWindows>(
            AccountDialogs{[this](AccountArea&, win::HWND, int page) {
                               sign_in_pages_.push_back(page);
                               return 0;
                           },
                           nullptr, nullptr});
        MainFrameParts parts;
        parts.accounts = accounts_.get();
        parts.panel = &panel_;
        frame_parts_ = parts;
        frame_ = Open();
        ASSERT_TRUE(RunUntil([&] { return sign_in_pages_.size() == 1; }))
            << "a start without a session asks for a sign-in";
        ASSERT_TRUE(RunUntil([&] {
            CefRefPtr<CefBrowser> home = web_client_->GetBrowser();
            return !home->IsLoading() && home->GetMainFrame()->GetURL().ToString().find(
                                             "detectleft.html") != std::string::npos;
        }));
    }

    DuiLib::CControlUI* Control(const wchar_t* name) {
        return frame_->GetPaintManager()->FindControl(name);
    }

    // The tab the strip has chosen; -1 for none.
    int ChosenTab() {
        DuiLib::CStdPtrArray* strip = MainFrameTestAccess::Controls(*frame_).m_Quickbar;
        for (int i = 0; strip && i < strip->GetSize(); ++i) {
            if (static_cast<DuiLib::COptionUI*>(strip->GetAt(i))->IsSelected()) {
                return i;
            }
        }
        return -1;
    }

    // The section whose browser is on show: the home section's is the main
    // browser; -1 for none or more than one.
    int ShownSection() {
        int shown = Visible(web_client_->GetBrowser()) ? int{kSectionSy} : -1;
        for (const auto& [kind, browser] : web_client_->Sections().Browsers()) {
            if (Visible(browser)) {
                shown = shown == -1 ? kind : -2;
            }
        }
        return shown < 0 ? -1 : shown;
    }

    // The tab strip, the section on show and the caption tell the same
    // signed-out state.
    bool OneSignedOutState() {
        const int tab = ChosenTab();
        return !frame_->Account().IsSignedIn() && tab >= 0 &&
               static_cast<DuiLib::CControlUI*>(
                   MainFrameTestAccess::Controls(*frame_).m_Quickbar->GetAt(tab))
                   ->IsVisible() &&
               frame_->Navigator().CurrentTab() == tab && ShownSection() == tab &&
               ControlVisible(frame_, L"VerticalLayoutLogOut") &&
               !ControlVisible(frame_, L"VerticalLayoutLogin") &&
               Control(L"ChangeCount")->GetText().IsEmpty();
    }

    std::unique_ptr<MainAccountWindows> accounts_;
    MainUserPanel panel_;
    MainFrame* frame_ = nullptr;
    std::vector<int> sign_in_pages_;
};

TEST_F(ChangeUserTest, TheTabStripTheSectionAndTheCaptionEndSignedOutForEitherKindOfMember) {
    struct Case {
        const char* what;
        int type;
        int level;
        const char* nickname;
        const wchar_t* tab;  // the tab the member is on when changing
    } cases[] = {
        {"a junior-level teacher on the famous-teacher section", 2, 1, "王老师", nullptr},
        {"a senior student on the home section", 1, 2, "小明", L"sy"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserRecord member;
        member.mid = 1002;
        member.type = c.type;
        member.nickname = c.nickname;
        member.school = "实验中学";
        member.subject = "数学";
        member.grade = "高二";
        member.education = c.level;
        member.currentEdu = c.level;
        frame_->Account().SignIn(member);
        ASSERT_EQ(frame_->Account().EducationLevel(), c.level);
        ASSERT_EQ(Control(L"sy")->IsVisible(), c.level == 2);
        ASSERT_TRUE(RunUntil([&] {
            return ShownSection() == kSectionMsct && ChosenTab() == kSectionMsct;
        })) << "the sections open for the member";
        ASSERT_EQ(std::wstring(Control(L"ChangeCount")->GetText().GetData()),
                  Utf8ToWide(c.nickname) + L" ");
        if (c.tab) {
            frame_->Navigator().ForgetLastTabClick();
            ClickControl(frame_, c.tab);
            ASSERT_TRUE(RunUntil([&] { return ShownSection() == kSectionSy; }));
        }

        const size_t asked = sign_in_pages_.size();
        ClickControl(frame_, L"ButtonSwitchLogin");
        LoginChangeUser* popup = accounts_->ChangeUserPopup();
        ASSERT_TRUE(popup);
        window_test::ClickControl(
            popup->GetHWND(),
            static_cast<DuiLib::WindowImplBase*>(popup)->GetPaintManager()->FindControl(
                L"changeuserBtn"));
        ASSERT_TRUE(RunUntil([&] { return sign_in_pages_.size() > asked; }))
            << "no sign-in window for the next member";
        EXPECT_EQ(sign_in_pages_.back(), 1);
        EXPECT_TRUE(RunUntil([&] { return OneSignedOutState(); }))
            << "signed in: " << frame_->Account().IsSignedIn() << ", tab " << ChosenTab()
            << ", current " << frame_->Navigator().CurrentTab() << ", on show " << ShownSection()
            << ", caption \"" << WideToUtf8(Control(L"ChangeCount")->GetText().GetData()) << "\"";
        EXPECT_EQ(ChosenTab(), kSectionMsct);
    }
}

}  // namespace

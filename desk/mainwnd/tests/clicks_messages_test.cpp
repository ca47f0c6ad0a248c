// The main window's control clicks and private messages, driven through
// the real window in this process on the engine and the product's skins:
// clicks as the skin kit reports them, messages sent and posted to the
// window's handle (also from a program outside), each row checked by its
// effect: a section or page shown, a window asked for, a collaborator told.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/sysutil/app_folders.h"
#include "desk/browser/page_binding.h"
#include "desk/browser/third_platform_client_addresses.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "desk/mainwnd/tests/main_frame_fixture.h"
#include "desk/mainwnd/tests/main_frame_test_access.h"
#include "desk/mainwnd/tests/recording_parts.h"
#include "desk/ui/latest_version_wnd.h"
#include "platform/win/spawn.h"
#include "platform/win/ui/message_loop.h"

namespace {

using cef_test::RunUntil;
using main_frame_test::Narrow;

class ClicksMessagesTest : public main_frame_test::MainFrameFixture {
protected:
    void TearDown() override { MainFrameFixture::TearDown(); }

    MainFrame* OpenWithParts() {
        frame_parts_ = parts_.Parts();
        frame_ = Open();
        // Past the start-up's own page and requests.
        EXPECT_TRUE(FamousTeacherSectionSettled());
        parts_.calls.clear();
        parts_.notes.clear();
        return frame_;
    }

    // The famous-teacher section, which the start and a sign-out open, has
    // loaded its page in its browser and the window has handled what that
    // load posted.
    bool FamousTeacherSectionSettled() {
        const bool loaded = RunUntil([this] {
            CefRefPtr<CefBrowser> msct = web_client_->Sections().BrowserOf(kSectionMsct);
            return msct && !msct->IsLoading() &&
                   msct->GetMainFrame()->GetURL().ToString().find("/html/msct/index.html") !=
                       std::string::npos;
        });
        cef_test::RunFor(300);
        return loaded;
    }

    // A click as the skin kit reports it: on the skin's control of that
    // name, or on a control of that name of the native pages (which the
    // main skin does not lay out), under `parent` when given.
    void Click(const std::wstring& name, DuiLib::CContainerUI* parent = nullptr) {
        DuiLib::CControlUI* control = frame_->GetPaintManager()->FindControl(name.c_str());
        if (!control || parent) {
            auto* made = new DuiLib::CButtonUI();
            made->SetName(name.c_str());
            if (parent) {
                parent->Add(made);
            } else {
                loose_.emplace_back(made);
            }
            control = made;
        }
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = control;
        static_cast<DuiLib::WindowImplBase*>(frame_)->OnClick(click);
        cef_test::RunFor(100);  // what the click posted is handled
    }

    bool Selected(int tab) {
        auto* item = static_cast<DuiLib::COptionUI*>(
            MainFrameTestAccess::Controls(*frame_).m_Quickbar->GetAt(tab));
        return item->IsSelected();
    }

    // The browser of the kind shows a page whose address holds the text.
    bool SectionShows(int kind, const std::string& text) {
        return RunUntil([&] {
            CefRefPtr<CefBrowser> browser = web_client_->Sections().BrowserOf(kind);
            return browser &&
                   browser->GetMainFrame()->GetURL().ToString().find(text) != std::string::npos;
        });
    }

    main_frame_test::RecordingParts parts_;
    MainFrame* frame_ = nullptr;
    std::vector<std::unique_ptr<DuiLib::CControlUI>> loose_;
};

TEST_F(ClicksMessagesTest, EachControlOfTheClickTableDoesItsPart) {
    OpenWithParts();
    struct Row {
        const wchar_t* control;
        bool signed_in;
        std::vector<std::string> calls;  // the account windows asked for
        std::vector<std::string> notes;  // what the other parts were told
        std::string page;                // a page of the service
        bool loads;                      // loaded by the click, or not
    };
    const Row rows[] = {
        {L"loginBtn", false, {"ShowAccountDialog 1 0"}, {}, "", false},
        {L"registerBtn", false, {"ShowAccountDialog 2 0"}, {}, "", false},
        {L"ButtonRigister", true, {"ShowAccountDialog 2 0"}, {}, "", false},
        // The native pages' buttons that need a member ask for a sign-in
        // first; signed in, they are the pages' own.
        {L"AttentionButton", false, {"ShowAccountDialog 1 0"}, {}, "", false},
        {L"btnZNJFOK", false, {"ShowAccountDialog 1 0"}, {}, "", false},
        {L"ButtonCareMXHJ", true, {}, {"OnPageClick ButtonCareMXHJ"}, "", false},
        {L"ButtonMXLIST", false, {}, {"OnPageClick ButtonMXLIST"}, "", false},
        {L"Buttonshuxue",
         false,
         {},
         {"SelectSubjectButton 数学"},
         "/html/home/detector/detectleft.html?subject=SX&flag=2",
         true},
        {L"ButtonSwitch",
         false,
         {},
         {"SelectSubjectButton 语文"},
         "/html/home/detector/detectleft.html?subject=YW&flag=2",
         true},
        // The personal-centre shortcuts: flags 1, 3, 5 only for a member.
        {L"favouriteBtn", false, {}, {}, "/html/grzx/index.html?flag=1", false},
        {L"login_accountBtn", false, {}, {}, "/html/grzx/index.html?flag=5", false},
        {L"login_favouriteBtn", true, {}, {}, "/html/grzx/index.html?flag=1", true},
        {L"accountBtn", true, {}, {}, "/html/grzx/index.html?flag=5", true},
        {L"serviceBtn", true, {}, {}, "/html/grzx/index.html?flag=3", true},
        {L"schoolInfoComBtn", false, {}, {}, "/html/grzx/index.html?flag=2", true},
        {L"ButtonLeft", false, {}, {"ScrollProvinceStrip left"}, "", false},
        {L"ButtonRight", false, {}, {"ScrollProvinceStrip right"}, "", false},
        {L"ButtonSwitchLogin", true, {}, {"ToggleChangeUser"}, "", false},
        {L"test", false, {}, {}, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.control));
        if (row.signed_in) {
            frame_->Account().SignIn(UserRecord());
        } else {
            frame_->Account().SignOut();
        }
        // On the home section a page for the main browser is loaded, not
        // only switched to.
        frame_->Navigator().SetCurrentTab(kSectionSy);
        parts_.calls.clear();
        parts_.notes.clear();
        const int clicks_ended = parts_.after_clicks;
        const size_t before = row.page.empty() ? 0 : service_.CountRequests(row.page);
        Click(row.control);
        EXPECT_TRUE(RunUntil([&] { return parts_.calls.size() >= row.calls.size(); }, 3000));
        EXPECT_EQ(parts_.calls, row.calls);
        EXPECT_EQ(parts_.notes, row.notes);
        if (row.loads) {
            EXPECT_TRUE(RunUntil([&] { return service_.CountRequests(row.page) > before; }))
                << row.page;
        } else if (!row.page.empty()) {
            cef_test::RunFor(300);
            EXPECT_EQ(service_.CountRequests(row.page), before) << row.page;
        }
        EXPECT_EQ(parts_.after_clicks, clicks_ended + 1)
            << "every click ends the introduction (the native pages' end of a click)";
    }
    EXPECT_EQ(MainFrameTestAccess::SubjectCode(*frame_), L"YW");
}

// "Our web site" opens the product's site, the one setting that the
// provider sign-in's pop-ups lead to as well.
TEST_F(ClicksMessagesTest, OurWebSiteIsTheProductSite) {
    setenv("MIREL_PRODUCT_SITE", "http://www.product.test/home", 1);
    OpenWithParts();
    const std::string opened = home_.Tmp() + "/opened";
    const std::string browser = home_.Tmp() + "/browser";
    mirel::test::WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + opened + "\n");
    chmod(browser.c_str(), 0755);
    web_client_->SetDesktopBrowser(browser);
    Click(L"OfWebsiteBtn");
    EXPECT_TRUE(RunUntil([&] { return !mirel::test::ReadFile(opened).empty(); }));
    EXPECT_EQ(mirel::test::ReadFile(opened), "http://www.product.test/home\n");
    EXPECT_EQ(mirel::ProviderAddresses::FromSettings().product_site,
              "http://www.product.test/home");
    unsetenv("MIREL_PRODUCT_SITE");
}

// A start without a session whose window the user hid at once: the window
// and its overlay stay hidden when the first browser comes; the sign-in
// window is asked for once the user shows the window again.
TEST_F(ClicksMessagesTest, AWindowHiddenAtTheStartStaysHiddenUntilShown) {
    frame_parts_ = parts_.Parts();
    frame_ = Open(true);
    cef_test::RunFor(1500);
    EXPECT_FALSE(win::IsWindowVisible(frame_->GetHWND()));
    EXPECT_FALSE(parts_.Called("ShowAccountDialog 1 0"));
    const win::HWND overlay = frame_->OverlayWindow();
    EXPECT_FALSE(overlay && win::IsWindowVisible(overlay));

    win::ShowWindow(frame_->GetHWND(), win::SW_SHOWNORMAL);
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 0"); }));
    frame_->LayOverlay();
    ASSERT_TRUE(frame_->OverlayWindow());
    EXPECT_TRUE(win::IsWindowVisible(frame_->OverlayWindow()));
}

TEST_F(ClicksMessagesTest, TheWrongQuestionTabOpensBehindTheSignIn) {
    OpenWithParts();
    frame_->Account().SignOut();
    // The sign-out opens the famous-teacher section anew; a click before
    // its page came would have that page take the current section back.
    ASSERT_TRUE(FamousTeacherSectionSettled());
    Click(L"ctbj");
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 0"); }));
    EXPECT_TRUE(SectionShows(kSectionCtbj, "/html/ctbj/index.html"));
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionCtbj);
    EXPECT_EQ(frame_->Sections().TabTitle(), L"错题笔记");
}

// The province strip goes by the buttons' texts, which it relabels; the
// name goes into the address encoded. The same province again shows the
// kept list without a new load.
TEST_F(ClicksMessagesTest, AProvinceButtonOpensTheTeachersOfItsCurrentText) {
    OpenWithParts();
    DuiLib::CControlUI* first = frame_->GetPaintManager()->FindControl(L"ButtonMSCT1");
    ASSERT_TRUE(first);
    ASSERT_EQ(std::wstring(first->GetText().GetData()), L"北京");
    Click(L"ButtonMSCT1");
    EXPECT_TRUE(SectionShows(kSectionMsct, "allTeacher.html?id=1&areaName=%E5%8C%97%E4%BA%AC"));
    EXPECT_EQ(MainFrameTestAccess::KeptAreaId(*frame_), L"1");
    EXPECT_EQ(MainFrameTestAccess::KeptAreaName(*frame_), L"北京");
    EXPECT_TRUE(frame_->Sections().GetTabFlag("msct"));

    frame_->Navigator().SetCurrentTab(kSectionSy);
    Click(L"ButtonMSCT1");
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionSy)
        << "the kept list is shown, not loaded again";

    first->SetText(L"上海");
    frame_->Navigator().SetCurrentTab(kSectionMsct);
    Click(L"ButtonMSCT1");
    EXPECT_TRUE(SectionShows(kSectionMsct, "allTeacher.html?id=792&areaName="));
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionMsct);

    // "ButtonSee": every teacher, and the next province loads anew.
    frame_->Navigator().SetCurrentTab(kSectionMsct);
    Click(L"ButtonSee");
    EXPECT_TRUE(SectionShows(kSectionMsct, "allTeacher.html?id=&areaName="));
    EXPECT_EQ(MainFrameTestAccess::KeptAreaId(*frame_), L"");

    // A name that holds a query's own characters stays one value.
    frame_->Sections().OpenAllTeachersPage(L"7", L"a&b=c#d");
    EXPECT_TRUE(SectionShows(kSectionMsct, "allTeacher.html?id=7&areaName=a%26b%3Dc%23d"));
}

TEST_F(ClicksMessagesTest, TeacherAndSchoolItemsOpenTheirPagesAndTheirTab) {
    OpenWithParts();
    UserRecord member;
    member.mid = 5;
    frame_->Account().SignIn(member);
    ASSERT_TRUE(FamousTeacherSectionSettled()) << "the sections open for the member first";
    DuiLib::CContainerUI item;
    item.SetName(L"77&x");
    item.SetUserData(L"SX");
    Click(L"teacher_ico", &item);
    EXPECT_TRUE(
        SectionShows(kSectionMsct, "teacherindex.html?famous_id=77%26x&subject=SX&umid=5&mtype=3"));
    EXPECT_TRUE(RunUntil([&] { return Selected(kSectionMsct); }));

    // Without its item the click still selects the famous-teacher tab.
    MainFrameTestAccess::Controls(*frame_).SelectQuickbarItem(kSectionSy, kSectionMsct);
    frame_->Navigator().SetCurrentTab(kSectionSy);
    Click(L"teacher_ico");
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionMsct);
    EXPECT_TRUE(RunUntil([&] { return Selected(kSectionMsct); }));

    DuiLib::CContainerUI school;
    school.SetName(L"31");
    Click(L"school_name", &school);
    EXPECT_EQ(parts_.notes, std::vector<std::string>{"OnRecommendedSchool 31"});
    EXPECT_TRUE(SectionShows(kSectionMxhj, "/html/mxhj/SchoolPaper.html?flag=1&schoolId=31"));
    EXPECT_TRUE(frame_->Sections().GetTabFlag("mxhj"));
    EXPECT_EQ(frame_->Sections().TabTitle(), L"名校好卷");
    EXPECT_TRUE(RunUntil([&] { return Selected(kSectionMxhj); }));
}

// The tabs' lines, pages and rows are the home lists' own
// (desk/pages/home/tests/home_lists_window_test.cpp): the window asks them.
TEST_F(ClicksMessagesTest, TheRecommendedListsTabsAskTheHomeLists) {
    OpenWithParts();
    Click(L"recommendschool");
    Click(L"recommendteacher");
    EXPECT_EQ(parts_.notes, (std::vector<std::string>{"ShowRecommendedList schools",
                                                      "ShowRecommendedList teachers"}));
}

// A repeated tab click within the guard's interval ends the handling at
// once: the change-user pop-up stays and so does the introduction; any
// other click hides the pop-up and clears the three page marks.
TEST_F(ClicksMessagesTest, ARefusedTabClickLeavesEverythingAsItWas) {
    OpenWithParts();
    // However slow the machine, the second click comes within the interval.
    frame_->Navigator().SetTabClickInterval(3600);
    frame_->Navigator().ForgetLastTabClick();
    Click(L"tx");
    const int hidden = parts_.change_user_hidden;
    EXPECT_GT(hidden, 0);
    const int clicks_ended = parts_.after_clicks;
    Click(L"tx");
    EXPECT_EQ(parts_.change_user_hidden, hidden);
    EXPECT_EQ(parts_.after_clicks, clicks_ended) << "the introduction stays";

    web_client_->Sections().SetPending(kSectionMsct, true);
    Click(L"RetrievalControl");
    EXPECT_EQ(parts_.change_user_hidden, hidden + 1);
    EXPECT_FALSE(web_client_->Sections().IsPending(kSectionMsct));

    // The user panel is guarded as the personal centre's tab: a member's
    // click opens the centre and closes the user card.
    frame_->Account().SignIn(UserRecord());
    ASSERT_TRUE(FamousTeacherSectionSettled()) << "the sections open for the member first";
    frame_->Navigator().ForgetLastTabClick();
    Click(L"ButtonLoginPic");
    EXPECT_EQ(parts_.notes, std::vector<std::string>{"CloseUserCard"});
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionGrzx);
    EXPECT_TRUE(SectionShows(kSectionGrzx, "/html/grzx/index.html?currentEdu="));
    parts_.notes.clear();
    Click(L"ChangeCount");
    EXPECT_TRUE(parts_.notes.empty()) << "refused within the interval";
}

// The service is down: the sign-out button still signs the member out here.
TEST_F(ClicksMessagesTest, SignOutWorksWithTheServiceDown) {
    OpenWithParts();
    UserRecord member;
    member.mid = 9;
    frame_->Account().SignIn(member);
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    Click(L"logoutBtn");
    setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
    EXPECT_FALSE(frame_->Account().IsSignedIn());
    EXPECT_EQ(frame_->Account().MemberId(), 0);
    EXPECT_TRUE(RunUntil([&] { return parts_.Called("ShowAccountDialog 1 1"); }));
    for (const wchar_t* name : {L"loginBtn", L"registerBtn"}) {
        if (DuiLib::CControlUI* control = frame_->GetPaintManager()->FindControl(name)) {
            EXPECT_TRUE(control->IsVisible()) << Narrow(name);
        }
    }
}

TEST_F(ClicksMessagesTest, EachMessageOfTheTableDoesItsPart) {
    OpenWithParts();
    const win::HWND window = frame_->GetHWND();
    // The spoken answer the pages described goes to the recorder's upload.
    frame_->GetWebClient()->PendingVoiceAnswer() = {L"/mr.mp3", "11", "22", "3"};
    struct Row {
        win::UINT message;
        win::WPARAM wparam;
        win::LPARAM lparam;
        int current_tab;
        std::vector<std::string> calls;
        std::vector<std::string> notes;
    };
    const Row rows[] = {
        {WM_MRDK_RECORD_STOP, 0, 0, 2, {"StopRecorder", "SetLineControl 4 off"}, {}},
        {WM_MRDK_RECORD_FINISHED, 0, 0, 2, {}, {"UploadAnswer 11 22"}},
        {WM_MRDK_UPLOAD_ANSWER_VIA_BROWSER, 0, 0, 2, {}, {"UploadAnswerThroughBrowser 11 22"}},
        {953, 0, 0, 2, {}, {}},
        {WM_MRDK_ZNJF_SUBJECT_CHOSEN, 1, 1, 2, {}, {"ShowVideoList 1"}},
        {WM_MRDK_ACCOUNT_CHANGED, 0, 0, kSectionZnjf, {}, {"ReloadSearchHistory"}},
        {WM_MRDK_ACCOUNT_CHANGED, 0, 0, kSectionMsct, {}, {}},
        {WM_MRDK_SHOW_ACCOUNT_DIALOG, 1, 3, 2, {"ShowAccountDialog 1 3"}, {}},
        {WM_MRDK_EDUCATION_CHOSEN, 2, 0, 2, {"SetEducation 2 tell"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        frame_->Navigator().SetCurrentTab(row.current_tab);
        parts_.calls.clear();
        parts_.notes.clear();
        win::SendMessageW(window, row.message, row.wparam, row.lparam);
        EXPECT_EQ(parts_.calls, row.calls);
        EXPECT_EQ(parts_.notes, row.notes);
    }

    // The progress of a download: 100 is the end, shown as nothing to go.
    DuiLib::CProgressUI* progress = MainFrameTestAccess::Controls(*frame_).m_ProgressCtl;
    ASSERT_TRUE(progress);
    win::SendMessageW(window, WM_MRDK_FILE_DOWNLOAD_PROGRESS, 99, 0);
    EXPECT_EQ(progress->GetValue(), 99);
    win::SendMessageW(window, WM_MRDK_FILE_DOWNLOAD_PROGRESS, 100, 0);
    EXPECT_EQ(progress->GetValue(), 0);

    // The question-selection page, its tab flag and nothing else.
    win::SendMessageW(window, WM_MRDK_SHOW_XT_PAGE, 0, 0);
    EXPECT_TRUE(SectionShows(kSectionTx, "/html/xt/index.html"));
    EXPECT_TRUE(frame_->Sections().GetTabFlag("tx"));
}

// A change of user from the famous-teacher section goes back to the home
// section as a click on its tab does: its tab chosen, and no later layout
// brings the famous-teacher page back over the home section's strip.
TEST_F(ClicksMessagesTest, AChangeOfUserShowsTheHomeSectionAlone) {
    OpenWithParts();
    CefRefPtr<CefBrowser> msct = web_client_->Sections().BrowserOf(kSectionMsct);
    ASSERT_TRUE(msct);
    MainFrameTestAccess::Controls(*frame_).SelectQuickbarItem(kSectionMsct);
    frame_->Sections().LayoutCurrentBrowser();
    ASSERT_TRUE(Visible(msct));

    frame_->LoadHomePage();
    frame_->Sections().LayoutCurrentBrowser();
    EXPECT_FALSE(Visible(msct));
    EXPECT_TRUE(Visible(web_client_->GetBrowser()));
    EXPECT_TRUE(Selected(kSectionSy));
    EXPECT_FALSE(Selected(kSectionMsct));
    EXPECT_EQ(frame_->Navigator().CurrentTab(), kSectionSy);
}

// A restore naming the video view puts back the code-search tab; one that
// names no tab puts back the current section's, never leaving none.
TEST_F(ClicksMessagesTest, AQuickbarRestoreAlwaysEndsWithASensibleTab) {
    OpenWithParts();
    const win::HWND window = frame_->GetHWND();
    MainFrameTestAccess::Controls(*frame_).SelectQuickbarItem(kSectionMsct);
    EXPECT_EQ(win::SendMessageW(window, WM_MRDK_MSCT_TAB_RESTORE, kVideoPageKind, 0), 1);
    EXPECT_TRUE(Selected(kSectionZnjf));
    EXPECT_FALSE(Selected(kSectionMsct));

    MainFrameTestAccess::Controls(*frame_).SelectQuickbarItem(kSectionGrzx);
    frame_->Navigator().SetCurrentTab(kSectionCtbj);
    EXPECT_EQ(win::SendMessageW(window, WM_MRDK_GRZX_TAB_RESTORE, 99, 0), 1);
    EXPECT_TRUE(Selected(kSectionCtbj));
    EXPECT_FALSE(Selected(kSectionGrzx));
}

// The payload of a message is one this process handed over, taken once
// and of its own type; a bare number finds nothing.
TEST_F(ClicksMessagesTest, APayloadMessageTakesOnlyWhatThisProcessHandedOver) {
    OpenWithParts();
    const win::HWND window = frame_->GetHWND();
    int forged_runs = 0;
    PageCall on_stack = [&forged_runs] { ++forged_runs; };
    for (win::UINT message :
         {WM_MRDK_RECORD_START, WM_MRDK_MXHJ_SCHOOL_FOLLOWED, WM_MRDK_MXHJ_INTRO_OPENED,
          WM_MRDK_MXHJ_SCHOOL_PAPER_ARG, WM_MRDK_GRZX_RETURN_URL, WM_MRDK_VIDEO_ACTION}) {
        win::SendMessageW(window, message, reinterpret_cast<win::WPARAM>(&on_stack), 0);
        win::SendMessageW(window, message, 12345, 0);
    }
    win::SendMessageW(window, WM_MRDK_PROVINCE_CHOSEN, 0, 0);
    EXPECT_EQ(forged_runs, 0);
    EXPECT_TRUE(parts_.notes.empty());

    // A page's call runs once, on the window's loop.
    int runs = 0;
    ASSERT_TRUE(PostPageCall(window, WM_MRDK_MXHJ_SCHOOL_PAPER_ARG, [&runs] { ++runs; }));
    ASSERT_TRUE(RunUntil([&] { return runs > 0; }));
    cef_test::RunFor(100);
    EXPECT_EQ(runs, 1);

    // Of another type: refused, and gone.
    ASSERT_TRUE(
        PostPayload(window, WM_MRDK_GRZX_RETURN_URL, std::make_unique<std::wstring>(L"wide")));
    const win::WPARAM key = HandOverPayload(std::make_unique<std::wstring>(L"湖南"));
    win::PostMessageW(window, WM_MRDK_PROVINCE_CHOSEN, key, 0);
    win::PostMessageW(window, WM_MRDK_PROVINCE_CHOSEN, key, 0);
    ASSERT_TRUE(RunUntil([&] { return !parts_.notes.empty(); }));
    cef_test::RunFor(100);
    EXPECT_EQ(parts_.notes, std::vector<std::string>{"OnProvinceChosen 湖南"}) << "taken once";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(posted_payload::Waiting(), 1u) << "the wide text waits for a wide taker";

    // A list worker's record reaches the lists under its key.
    const win::WPARAM record = HandOverPayload(std::make_unique<int>(5));
    win::SendMessageW(window, WM_MRDK_ADD_TEACHER_ITEM, record, 0);
    EXPECT_EQ(parts_.notes.back(), "AddTeacherItem " + std::to_string(record));
    EXPECT_EQ(*TakePayload<int>(record), 5);
}

// A temporary file opens by its bare name only; nothing leads out of the
// folder.
TEST_F(ClicksMessagesTest, ATemporaryFileOpensOnlyByItsBareName) {
    OpenWithParts();
    const std::string bin = home_.Root() + "/bin";
    const std::string log = home_.Root() + "/opener.log";
    mkdir(bin.c_str(), 0755);
    {
        FILE* opener = fopen((bin + "/xdg-open").c_str(), "w");
        ASSERT_TRUE(opener);
        fprintf(opener, "#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n", log.c_str());
        fclose(opener);
        chmod((bin + "/xdg-open").c_str(), 0755);
    }
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const win::HWND window = frame_->GetHWND();
    for (const wchar_t* name : {L"../../.bashrc", L"sub/a.txt", L"..", L"a\\b", L""}) {
        PostPayload(window, WM_MRDK_OPEN_TMP_FILE, std::make_unique<std::wstring>(name), 1);
    }
    PostPayload(window, WM_MRDK_OPEN_TMP_FILE, std::make_unique<std::wstring>(L"kept.txt"), 0);
    PostPayload(window, WM_MRDK_OPEN_TMP_FILE, std::make_unique<std::wstring>(L"答案 1.mp3"), 1);
    const bool opened = RunUntil([&] { return !mirel::test::ReadFile(log).empty(); }, 5000);
    cef_test::RunFor(300);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(mirel::test::ReadFile(log), Narrow(GetAppDataDir()) + "/tmp/答案 1.mp3\n");
}

// A program outside sends numbers only: a message that would carry a
// payload finds none, and one of numbers only (the updater's) is handled.
TEST_F(ClicksMessagesTest, AnOutsideProgramsPayloadMessagesAreRefusedItsOthersHandled) {
    OpenWithParts();
    const std::string helper =
        std::string(std::getenv("MIREL_TEST_SCRATCH")) + "/../post_to_window";
    const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(&parts_));
    // By its handle: the window of this test, not another program's.
    std::vector<std::wstring> args = {
        std::to_wstring(reinterpret_cast<std::uintptr_t>(frame_->GetHWND()))};
    for (win::UINT message :
         {WM_MRDK_RECORD_START, WM_MRDK_VIDEO_ACTION, WM_MRDK_PROVINCE_CHOSEN,
          WM_MRDK_OPEN_TMP_FILE, WM_MRDK_ADD_SCHOOL_ITEM, WM_MRDK_SHOW_LATEST_VERSION}) {
        args.push_back(std::to_wstring(message));
        args.push_back(win::FromSystemPath(address));
        args.push_back(L"1");
    }
    int code = -99;
    std::thread outside([&] { code = win::RunProgramToEnd(win::FromSystemPath(helper), args); });
    ASSERT_TRUE(RunUntil([&] { return code != -99; }, 10000));
    outside.join();
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(RunUntil([&] {
        return MainFrameTestAccess::LatestVersionHwnd(*frame_) &&
               win::IsWindowVisible(MainFrameTestAccess::LatestVersionHwnd(*frame_));
    })) << "the updater's message is handled";
    EXPECT_EQ(MainFrameTestAccess::ReturnUrlSet(*frame_), 0);
    // The lists are told the number and find nothing under it.
    EXPECT_EQ(parts_.notes, std::vector<std::string>{"AddSchoolItem " + address});
}

// The address the personal centre hands over leads only to the service (the
// school papers' path: famous_school_page_test.cpp; the video's:
// page_messages_test.cpp).
TEST_F(ClicksMessagesTest, AnAddressOffTheServiceIsRefused) {
    OpenWithParts();
    struct Row {
        std::string return_url;
        bool taken;
    } rows[] = {
        {service_.BaseUrl() + "/html/mxhj/a.html", true},
        {"http://evil.example/html/mxhj/a.html", false},
        {"javascript:alert(1)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.return_url);
        MainFrameTestAccess::ReturnUrlText(*frame_) = row.return_url;
        MainFrameTestAccess::ReturnUrlSet(*frame_) = 1;
        std::wstring url;
        EXPECT_EQ(frame_->Sections().TakeReturnUrl(url), row.taken);
        EXPECT_EQ(MainFrameTestAccess::ReturnUrlSet(*frame_), 0) << "taken once, followed or not";
    }
}

// The updater's "destroy the main window" is the real close: the browsers
// go first, their last one ends the loop, and the window outlives them.
TEST_F(ClicksMessagesTest, TheDestroyMessageClosesTheBrowsersBeforeTheWindow) {
    OpenWithParts();
    const win::HWND window = frame_->GetHWND();
    win::PostMessageW(window, WM_MRDK_DESTROY_MAIN, 0, 0);
    win::UINT_PTR guard = win::SetTimer(
        nullptr, 0, 15000,
        [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { win::QuitMessageLoop(99); });
    const int code = win::RunMessageLoop();
    win::KillTimer(nullptr, guard);
    EXPECT_EQ(code, 0) << "the last browser's close ends the loop";
    EXPECT_EQ(web_client_->BrowserCount(), 0);
    EXPECT_TRUE(win::IsWindow(window));
    EXPECT_FALSE(win::IsWindowVisible(window));
}

}  // namespace

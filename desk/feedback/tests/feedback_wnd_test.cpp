// The feedback window on its real skins in headless windows (and on the
// display for the picture chooser), typed into and clicked, posting to the
// local test service: what is sent byte for byte, the replies that count as
// success and those that do not, an unreachable service, the checks of the
// fields, and the questions before closing and before dropping a picture.
#include "desk/feedback/feedback_wnd.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "common/net/tests/captured.h"
#include "common/sysutil/detached_work.h"
#include "common/sysutil/system_info.h"
#include "common/sysutil/text_conversion.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/ui/tests/window_driver.h"
#include "platform/win/files.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/paint.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

using namespace DuiLib;

namespace {

constexpr char kPath[] = "/service/grzx/feedback/addFeedbackForPc";
const std::string B = "----------BeautifulBoundary----------";

// The skinned window behind a handle of this process.
template <class T>
T* WindowObject(HWND hwnd) {
    return dynamic_cast<T*>(
        reinterpret_cast<CWindowWnd*>(win::GetWindowLongPtrW(hwnd, win::GWLP_USERDATA)));
}

using window_test::Settle;

void ClickIn(HWND hwnd, CControlUI* control) {
    ASSERT_NE(control, nullptr);
    window_test::ClickControl(hwnd, control);
}

// Answers the question box that opens next by clicking one of its buttons
// (or, with an empty name, by the desktop's close): waits on a thread of its
// own for the box, then answers it on the UI thread, which sits in the
// box's loop meanwhile.
class QuestionAnswerer {
public:
    QuestionAnswerer(const CFeedBackWnd* window, const wchar_t* button)
        : window_(window), thread_([this, name = std::wstring(button)] {
              for (int i = 0; i < 1000 && !Box(); ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              win::RunOnUiThread([&] { Answer(name); });
              done_ = true;
          }) {}
    ~QuestionAnswerer() { thread_.join(); }
    // Pumps the UI thread (where the box runs) until the box was answered.
    bool Wait() {
        return win::PumpUntil([this] { return done_.load(); }, 10000);
    }

private:
    HWND Box() {
        HWND box = nullptr;
        win::RunOnUiThread([&] { box = window_->FeedbackBoxHwnd(); });
        return box;
    }

    void Answer(const std::wstring& name) {
        HWND box = window_->FeedbackBoxHwnd();
        ASSERT_NE(box, nullptr) << "no question box came";
        EXPECT_EQ(win::GetClassNameString(box), L"MsgBoxWnd");
        EXPECT_EQ(win::GetWindowTextString(box), L"反馈提示窗口");
        if (name.empty()) {
            win::SendMessageW(box, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
            return;
        }
        auto* object = WindowObject<FeedBackMsgBox>(box);
        ASSERT_NE(object, nullptr);
        ClickIn(box, object->GetPaintManager()->FindControl(name.c_str()));
    }

    const CFeedBackWnd* window_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class FeedbackWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win::InitUi(Mode()) || (Mode() == win::UiMode::Gtk && win::IsHeadless())) {
            GTEST_SKIP() << "no display";
        }
        ASSERT_TRUE(service_.Running());
        setenv("MIREL_SERVICE_ROOT", service_.BaseUrl().c_str(), 1);
        const std::string source = getenv("MIREL_SOURCE_DIR");
        CPaintManagerUI::SetResourcePath(win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        owner_hwnd_ =
            owner_.Create(nullptr, L"owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 980, 640);
    }

    void TearDown() override {
        if (owner_hwnd_ && win::IsWindow(owner_hwnd_)) {
            win::DestroyWindow(owner_hwnd_);
        }
    }

    virtual win::UiMode Mode() const { return win::UiMode::Headless; }

    void Open() {
        gone_ = false;
        window_ = new CFeedBackWnd(CFeedBackWnd::Owner{[] { return std::wstring(L"V1.0.0.1"); },
                                                       [this] { gone_ = true; }});
        hwnd_ = window_->CreateFeedbackWindow(owner_hwnd_);
        ASSERT_NE(hwnd_, nullptr);
        Settle(hwnd_);
    }

    CControlUI* Find(const wchar_t* name) { return window_->GetPaintManager()->FindControl(name); }

    void Click(const wchar_t* name) { ClickIn(hwnd_, Find(name)); }

    // Types into the field after clicking it, as a user does.
    void Type(const wchar_t* field, const std::wstring& text) {
        Click(field);
        for (wchar_t c : text) {
            win::SendMessageW(hwnd_, win::WM_CHAR, c, 0);
        }
    }

    // A suggestion and a valid QQ number: the form can be sent.
    void FillSendable() {
        Type(L"SuggestionRichEdit", L"软件很好用，谢谢");
        Type(L"QQNum", L"12345678");
        Click(L"PhoneNum");  // leaves the QQ field
    }

    bool SubmitEnabled() { return Find(L"SubmitBtn")->IsEnabled(); }

    // Submits and waits for the notice; its text.
    std::wstring SubmitAndWaitForNotice() {
        Click(L"SubmitBtn");
        EXPECT_TRUE(win::PumpUntil(
            [&] { return window_ && win::IsWindow(window_->GetNoticeHwnd()); }, 15000));
        HWND notice = window_->GetNoticeHwnd();
        auto* object = WindowObject<FeedBackReMind>(notice);
        if (!object) {
            return L"";
        }
        Settle(notice);  // the first paint starts its timer
        return object->GetPaintManager()->FindControl(L"ReMindText")->GetText().GetData();
    }

    std::vector<mirel::test::CapturedRequest> Posts() {
        std::vector<mirel::test::CapturedRequest> posts;
        for (auto& request : mirel::test::Captured(service_)) {
            if (request.method == "POST") {
                posts.push_back(request);
            }
        }
        return posts;
    }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
    window_test::OwnerWindow owner_;
    HWND owner_hwnd_ = nullptr;
    CFeedBackWnd* window_ = nullptr;
    HWND hwnd_ = nullptr;
    bool gone_ = false;
};

std::string TextPart(const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"; \r\n\r\n" + value;
}

TEST_F(FeedbackWindow, ASubmissionSendsTheFormInTheServicesOrderAndClosesAfterTheNotice) {
    Open();
    EXPECT_EQ(win::GetClassNameString(hwnd_), L"FeedbackWnd");
    EXPECT_EQ(win::GetWindowTextString(hwnd_), L"FeedBackWnd");
    RECT rc;
    win::GetWindowRect(hwnd_, &rc);
    EXPECT_EQ(rc.right - rc.left, 605);
    EXPECT_EQ(rc.bottom - rc.top, 454);
    EXPECT_EQ(Find(L"SuggestionRichEdit")->GetText(), CFeedBackWnd::kDefaultText);
    EXPECT_FALSE(SubmitEnabled());

    Type(L"SuggestionRichEdit", L"软件很好用，谢谢");
    EXPECT_FALSE(SubmitEnabled()) << "no contact yet";
    Type(L"MailNum", L"me@example.com");
    EXPECT_TRUE(SubmitEnabled());
    Type(L"PhoneNum", L"2345");  // wrong, so sent empty
    Click(L"QQNum");             // leaving the wrong phone number says nothing: a contact is valid
    EXPECT_EQ(Find(L"PhoneNum")->GetText(), L"2345");
    EXPECT_EQ(window_->PhoneState(), kFieldInvalid);

    Click(L"SubmitBtn");
    EXPECT_TRUE(window_->IsSubmitting());
    EXPECT_FALSE(SubmitEnabled()) << "the window waits visibly";
    EXPECT_EQ(Find(L"SubmitBtn")->GetText(), L"正在提交…");
    ASSERT_TRUE(win::PumpUntil([&] { return win::IsWindow(window_->GetNoticeHwnd()); }, 15000));
    HWND notice = window_->GetNoticeHwnd();
    EXPECT_EQ(win::GetClassNameString(notice), L"ReMindFdbWnd");
    EXPECT_FALSE(Find(L"closebtn")->IsEnabled());

    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, kPath);
    const std::string sep = "\r\n--" + B + "\r\n";
    const std::string expected = "--" + B + "\r\n" + TextPart("content", "软件很好用，谢谢") + sep +
                                 TextPart("qq", "") + sep + TextPart("phone", "") + sep +
                                 TextPart("email", "me@example.com") + sep +
                                 TextPart("osVersion", "V1.0.0.1") + sep +
                                 TextPart("apkVersion", WideToUtf8(GetOsVersionText())) + sep +
                                 TextPart("apkType", "1") + "\r\n--" + B + "--\r\n";
    EXPECT_EQ(posts[0].body, expected);

    // The notice goes by itself and takes the feedback window with it.
    Settle(notice);
    EXPECT_TRUE(win::PumpUntil([&] { return gone_; }, 5000));
    EXPECT_FALSE(win::IsWindow(hwnd_));
    EXPECT_FALSE(win::IsWindow(notice));
}

TEST_F(FeedbackWindow, OnlyTheAnswerZeroIsSuccessAndAFailureKeepsTheForm) {
    struct Case {
        std::string rule;
        bool accepted;
    } cases[] = {
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "<html><body>0</body></html>"})",
         false},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "10"})", false},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "status": 500, "body": "0"})",
         false},
        // A server that promises more than it sends.
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "0", "content_length": 4000, "close_after": 1})",
         false},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "{\"msg\": \"0\"}"})",
         false},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "0"})", true},
        // The service's answer with a line break, a byte-order mark, as a
        // JSON string or in an envelope.
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "shape": ["bom", "line"]})", true},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "0\r\n"})", true},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "\"0\""})", true},
        {R"({"path": "/service/grzx/feedback/addFeedbackForPc", "body": "{\"result\": \"0\"}"})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(service_.Reset());
        ASSERT_TRUE(service_.SetRule(c.rule));
        Open();
        FillSendable();
        const std::wstring text = SubmitAndWaitForNotice();
        if (c.accepted) {
            EXPECT_NE(text, L"提交失败!");
            EXPECT_TRUE(win::PumpUntil([&] { return gone_; }, 5000));
            continue;
        }
        EXPECT_EQ(text, L"提交失败!");
        EXPECT_TRUE(Find(L"closebtn")->IsEnabled());
        HWND notice = window_->GetNoticeHwnd();
        ASSERT_TRUE(win::PumpUntil([&] { return !win::IsWindow(notice); }, 5000));
        win::PumpMessages(50);
        EXPECT_FALSE(gone_) << "a failure leaves the window open";
        EXPECT_EQ(Find(L"QQNum")->GetText(), L"12345678");
        EXPECT_TRUE(SubmitEnabled()) << "to try again";
        win::DestroyWindow(hwnd_);
    }
}

TEST_F(FeedbackWindow, AnUnreachableServiceSendsNothing) {
    setenv("MIREL_SERVICE_ROOT", "http://127.0.0.1:1", 1);
    Open();
    FillSendable();
    EXPECT_EQ(SubmitAndWaitForNotice(), L"网络异常!");
    EXPECT_TRUE(Find(L"closebtn")->IsEnabled());
    EXPECT_TRUE(Posts().empty());
}

// The window goes (its own close, or the program's exit) while the post
// waits for a service that never answers: the going does not wait for the
// post, and the post itself is stopped rather than left to its time-outs.
TEST_F(FeedbackWindow, GoingWhileThePostWaitsForASilentServiceWaitsForNothing) {
    ASSERT_TRUE(
        service_.SetRule(R"({"path": "/service/grzx/feedback/addFeedbackForPc", "stall": true})"));
    Open();
    FillSendable();
    Click(L"SubmitBtn");
    ASSERT_TRUE(win::PumpUntil(
        [&] { return service_.CountRequests("/service/grzx/feedback/addFeedbackForPc") == 1; },
        15000));
    EXPECT_TRUE(window_->IsSubmitting());
    const auto start = std::chrono::steady_clock::now();
    win::DestroyWindow(hwnd_);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(gone_);
    EXPECT_LT(took, 2.0) << "the window waited for the post";
    EXPECT_TRUE(mirel::WaitForDetachedWork(std::chrono::seconds(2))) << "the post was not stopped";
}

TEST_F(FeedbackWindow, FieldsAreJudgedAsTheyAreTypedAndLeft) {
    Open();
    // A wrong QQ number, left while no contact is valid, says why in red;
    // entering the field again clears it.
    Type(L"QQNum", L"12");
    Click(L"PhoneNum");
    EXPECT_EQ(window_->QqState(), kFieldInvalid);
    EXPECT_EQ(Find(L"QQNum")->GetText(), L"请至少输入5位qq号!");
    EXPECT_EQ(static_cast<CLabelUI*>(Find(L"QQNum"))->GetTextColor(), 0xFFFF0000u);
    Click(L"QQNum");
    EXPECT_EQ(Find(L"QQNum")->GetText(), L"");

    // Four characters are too few, whatever the contacts.
    Type(L"SuggestionRichEdit", L"四个字符");
    Type(L"QQNum", L"12345");
    EXPECT_EQ(window_->QqState(), kFieldValid);
    EXPECT_FALSE(SubmitEnabled());
    EXPECT_EQ(Find(L"SuggestionRichEdit")->GetText(), CFeedBackWnd::kTooShort);
    EXPECT_EQ(window_->SuggestionState(), kFieldInvalid);
    // Entering the suggestion again clears the message; five characters do.
    Click(L"SuggestionRichEdit");
    EXPECT_EQ(Find(L"SuggestionRichEdit")->GetText(), L"");
    for (wchar_t c : std::wstring(L"五个字符了")) {
        win::SendMessageW(hwnd_, win::WM_CHAR, c, 0);
    }
    EXPECT_TRUE(SubmitEnabled());
    // Shortened again, the suggestion no longer counts.
    win::SendMessageW(hwnd_, win::WM_CHAR, 8, 0);
    EXPECT_EQ(window_->SuggestionState(), kFieldInvalid);
    EXPECT_FALSE(SubmitEnabled());
}

TEST_F(FeedbackWindow, SubmittingWithoutAContactMarksTheFieldsAndSendsNothing) {
    Open();
    Type(L"SuggestionRichEdit", L"软件很好用，谢谢");
    Click(L"QQNum");
    // The button is disabled; a click reaches the submission all the same
    // when it is enabled by hand, and the checks still hold.
    Find(L"SubmitBtn")->SetEnabled(true);
    Click(L"SubmitBtn");
    ASSERT_TRUE(win::PumpUntil([&] { return !window_->IsSubmitting(); }, 15000));
    EXPECT_EQ(Find(L"QQNum")->GetText(), L"请输入QQ号!");
    EXPECT_EQ(Find(L"PhoneNum")->GetText(), L"请输入11位手机号!");
    EXPECT_EQ(Find(L"MailNum")->GetText(), L"请输入正确的邮箱!");
    EXPECT_TRUE(Posts().empty());
}

TEST_F(FeedbackWindow, ClosingAsksFirstAndKeepsTheFormOnCancel) {
    Open();
    FillSendable();
    {
        QuestionAnswerer answer(window_, L"Cancle");
        Click(L"closebtn");
        EXPECT_TRUE(answer.Wait());
    }
    EXPECT_TRUE(win::IsWindow(hwnd_));
    EXPECT_EQ(Find(L"QQNum")->GetText(), L"12345678");
    EXPECT_TRUE(Find(L"closebtn")->IsEnabled());
    EXPECT_EQ(window_->FeedbackBoxHwnd(), nullptr);

    // The desktop's close on the question is no yes either.
    {
        QuestionAnswerer answer(window_, L"");
        Click(L"closebtn");
        EXPECT_TRUE(answer.Wait());
    }
    EXPECT_TRUE(win::IsWindow(hwnd_));

    // The desktop's close on the window asks as its own button does; yes
    // closes it, and the program goes on.
    {
        QuestionAnswerer answer(window_, L"Ok");
        win::SendMessageW(hwnd_, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
        EXPECT_TRUE(win::PumpUntil([&] { return gone_; }, 5000));
    }
    EXPECT_FALSE(win::IsQuitPending());
}

TEST_F(FeedbackWindow, TheBrowserChildIsKeptOnTheClientArea) {
    Open();
    window_test::OwnerWindow child_owner;
    HWND child =
        child_owner.Create(hwnd_, L"child", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 1, 1);
    win::SendMessageW(hwnd_, WM_MRDK_FEEDBACK_BROWSER_CREATED, 0, reinterpret_cast<LPARAM>(child));
    const RECT& area = Find(L"HorizontalLayout_ClientArea")->GetPos();
    RECT rc;
    win::GetClientRect(child, &rc);
    EXPECT_EQ(rc.right, area.right - area.left);
    EXPECT_EQ(rc.bottom, area.bottom - area.top);
    win::DestroyWindow(child);
}

// The picture chooser is a dialog of the desktop: on the display only.
class FeedbackWindowOnDisplay : public FeedbackWindow {
protected:
    win::UiMode Mode() const override { return win::UiMode::Gtk; }

    // Picks the picture in the desktop's file dialog that "AddPicBtn" opens.
    void ChoosePicture(const std::string& picture) {
        std::thread answer([&] {
            for (int i = 0; i < 1000 && win::GetOpenDialog().kind == win::DialogKind::kNone; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            win::EndOpenDialog(win::IDOK, win::FromSystemPath(picture));
        });
        Click(L"AddPicBtn");
        answer.join();
    }

    // Types into the desktop's editor that has the keyboard, as a user does.
    static void TypeIntoFocusedEditor(const char* text) {
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(it->data));
            if (focus && GTK_IS_TEXT_VIEW(focus)) {
                gtk_text_buffer_insert_at_cursor(gtk_text_view_get_buffer(GTK_TEXT_VIEW(focus)),
                                                 text, -1);
            }
        }
        g_list_free(all);
        win::PumpMessages(0);
    }
};

TEST_F(FeedbackWindowOnDisplay, APictureWithANonAsciiPathIsKeptOnCancelAndSent) {
    const std::string picture = home_.Root() + "/截图 1.png";
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    mirel::test::WriteFile(picture, bytes);
    Open();
    ChoosePicture(picture);
    win::DialogRecord dialog = win::GetLastDialog();
    EXPECT_EQ(dialog.kind, win::DialogKind::kOpenFile);
    EXPECT_EQ(dialog.caption, L"打开图片");
    EXPECT_EQ(dialog.owner, hwnd_);
    EXPECT_EQ(window_->PicturePath(), win::FromSystemPath(picture));

    // Over the picture, its delete button shows; "Cancle" keeps it.
    Settle(hwnd_);
    const RECT& r = Find(L"UploadPicControl")->GetPos();
    win::SendMessageW(hwnd_, win::WM_MOUSEMOVE, 0,
                      win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(Find(L"picDelBtn")->IsVisible());
    {
        QuestionAnswerer answer(window_, L"Cancle");
        Click(L"picDelBtn");
    }
    EXPECT_EQ(window_->PicturePath(), win::FromSystemPath(picture));

    Click(L"SuggestionRichEdit");
    TypeIntoFocusedEditor("软件很好用，谢谢");
    Type(L"QQNum", L"12345678");
    Click(L"PhoneNum");
    SubmitAndWaitForNotice();
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string part = "\r\n--" + B +
                             "\r\nContent-Disposition: form-data; name=\"imageFile\"; "
                             "filename=\"截图 1.png\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                             bytes + "\r\n--" + B + "--\r\n";
    ASSERT_GE(posts[0].body.size(), part.size());
    EXPECT_EQ(posts[0].body.substr(posts[0].body.size() - part.size()), part);
}

TEST_F(FeedbackWindowOnDisplay, AnOkDropsThePicture) {
    const std::string picture = home_.Root() + "/a.png";
    mirel::test::WriteFile(picture, "png");
    Open();
    ChoosePicture(picture);
    Settle(hwnd_);
    const RECT& r = Find(L"UploadPicControl")->GetPos();
    win::SendMessageW(hwnd_, win::WM_MOUSEMOVE, 0,
                      win::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    {
        QuestionAnswerer answer(window_, L"Ok");
        Click(L"picDelBtn");
    }
    EXPECT_EQ(window_->PicturePath(), L"");
}

}  // namespace

// The rows of the main window's pages, in the order of their table. A row
// reads its arguments through the list's getters: a value that is missing,
// null or of another kind reads as an empty text or 0, and values beyond
// the row's are not read. A row answers true after "Dialog1" and
// "Message.CTBJ", false after the others.

#include "desk/browser/page_binding.h"

#include <memory>
#include <utility>

#include "common/sysutil/app_folders.h"
#include "common/sysutil/path_join.h"
#include "desk/browser/bridge_log.h"
#include "desk/browser/own_messages.h"
#include "desk/browser/skip_home_flag.h"
#include "desk/browser/web_client.h"
#include "desk/core/posted/mrdk_messages.h"
#include "desk/core/posted/posted_payload.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/window.h"
#include "platform/win/utf8.h"
#include "weburl/web_url.h"

bool PostPageCall(win::HWND main_window, PageCall call) {
    return main_window &&
           PostPayload(main_window, WM_MRDK_PAGE_CALL, std::make_unique<PageCall>(std::move(call)));
}

bool RunPostedPageCall(win::WPARAM key, PageBindingTarget& target) {
    std::unique_ptr<PageCall> call = TakePayload<PageCall>(key);
    if (!call || !*call) {
        return false;
    }
    (*call)(target);
    return true;
}

namespace binding_ {

namespace {

std::wstring Wide(const PageMessage& page, int index) {
    return page.arguments->GetString(index).ToWString();
}

std::string Utf8(const PageMessage& page, int index) {
    return page.arguments->GetString(index).ToString();
}

int Int(const PageMessage& page, int index) {
    return page.arguments->GetInt(index);
}

PageBindingTarget* Target(const PageMessage& page) {
    return page.client.PageTarget();
}

// A row whose work the main window does on a later turn of its loop: `read`
// takes what the call needs from the page's arguments now and gives the
// call. The row answers false.
template <typename Read>
PageMessageTable::Handler LaterForMainWindow(Read read) {
    return [read](const PageMessage& page) {
        PostPageCall(page.client.MainWindow(), read(page));
        return false;
    };
}

// The payment page opens in the desktop's web browser, and only a web
// address does: anything else could make the opener start a program.
void OpenPaymentPage(const PageMessage& page) {
    const std::string url = Utf8(page, 0);
    mirel::WebOrigin origin;
    if (!mirel::ParseWebOrigin(url, origin)) {
        BridgeLog(BridgeLogLevel::kWarn,
                  "payment page \"%s\" not opened: not an http or https "
                  "address",
                  url.c_str());
        return;
    }
    page.client.OpenWithDefaultBrowserA(url);
}

void ShowScriptError(const PageMessage& page) {
    CefRefPtr<CefListValue> report = page.arguments->GetList(0);
    const std::wstring text = report ? report->GetString(0).ToWString() : std::wstring();
    win::MessageBoxW(nullptr, text.c_str(), L"错误提示", win::MB_ICONERROR);
}

// A row whose work is the main window's: `work` runs with the target when
// the main window is there. The row answers false.
template <typename Work>
PageMessageTable::Handler ForMainWindow(Work work) {
    return [work](const PageMessage& page) {
        if (PageBindingTarget* target = Target(page)) {
            work(*target, page);
        }
        return false;
    };
}

// A row of the transfer code's page helpers, reached through the main
// window while both are there. The row answers false.
template <typename Work>
PageMessageTable::Handler ForTransfers(Work work) {
    return ForMainWindow([work](PageBindingTarget& target, const PageMessage& page) {
        if (PageTransferHelpers* helpers = target.TransferHelpers()) {
            work(*helpers, page);
        }
    });
}

void AddTransferRows(PageMessageTable& d) {
    using T = PageTransferHelpers;
    using P = const PageMessage&;
    d.Add("selectVedio", "|s", ForTransfers([](T& t, P p) { t.SelectVideoFile(Utf8(p, 0)); }));
    d.Add("selectExercise", "|s",
          ForTransfers([](T& t, P p) { t.SelectExerciseFile(Utf8(p, 0)); }));
    d.Add("removeExerciseFile", "|i",
          ForTransfers([](T& t, P p) { t.RemoveExerciseFile(Int(p, 0)); }));
    d.Add("submitAddVedio", "|isss", ForTransfers([](T& t, P p) {
              t.SubmitVideo(Int(p, 0), Wide(p, 1), Wide(p, 2), Wide(p, 3));
          }));
    d.Add("cancelAddVedio", "|v*", ForTransfers([](T& t, P) { t.CancelAddVideo(); }));
    d.Add("uploadManager", "|v*",
          ForMainWindow([](PageBindingTarget& t, P) { t.ShowUploadManager(); }));
    d.Add("selectCourseware", "|s",
          ForTransfers([](T& t, P p) { t.SelectCoursewareFile(Utf8(p, 0)); }));
    d.Add("submitAddCourseware", "|isss", ForTransfers([](T& t, P p) {
              t.SubmitCourseware(Int(p, 0), Wide(p, 1), Wide(p, 2), Wide(p, 3));
          }));
    d.Add("downloadObject", "|ss",
          ForTransfers([](T& t, P p) { t.DownloadObject(Wide(p, 0), Wide(p, 1)); }));
}

}  // namespace

void AddBindingRows(PageMessageTable& d) {
    auto none = [](const PageMessage&) { return false; };
    d.Add("Dialog1", "|sss", [](const PageMessage& page) {
        page.client.PageDownload() = {Wide(page, 0), Wide(page, 1), Wide(page, 2)};
        return true;
    });
    d.Add("PayDialog", "|s", [](const PageMessage& page) {
        OpenPaymentPage(page);
        return false;
    });
    d.Add("play", "|v*", none);
    d.Add("Message.CTBJ", "|sss", [](const PageMessage& page) {
        page.client.PendingVoiceAnswer() = {mirel::JoinPath(GetAppDataDir(), L"mr.mp3"),
                                            Utf8(page, 0), Utf8(page, 1), Utf8(page, 2)};
        if (PageBindingTarget* target = Target(page)) {
            target->StopVoiceRecording();
        }
        return true;
    });
    d.Add("mxOnclickIntroduction", "|v*", LaterForMainWindow([](const PageMessage&) -> PageCall {
              return [](PageBindingTarget& t) { t.MarkIntroductionOpened(); };
          }));
    d.Add("mxSchoolPaper", "|s", LaterForMainWindow([](const PageMessage& page) -> PageCall {
              return [text = Utf8(page, 0)](PageBindingTarget& t) { t.SetSchoolPaperText(text); };
          }));
    d.Add("grzxReturnUrl", "|s", LaterForMainWindow([](const PageMessage& page) -> PageCall {
              return [url = Utf8(page, 0)](PageBindingTarget& t) { t.SetReturnUrl(url); };
          }));
    d.Add(kUncaughtExceptionMessage, "|S", [](const PageMessage& page) {
        ShowScriptError(page);
        return false;
    });
    AddTransferRows(d);
    d.Add("playVideo", "|ss", LaterForMainWindow([](const PageMessage& page) -> PageCall {
              return [title = Wide(page, 0), url = Wide(page, 1)](PageBindingTarget& t) {
                  t.PlayVideo(title, url);
              };
          }));
    d.Add("msctSkipHome", "|s", [](const PageMessage& page) {
        const bool skip = Wide(page, 0) != L"0";
        if (SectionNavigator* navigator = page.client.Navigator()) {
            navigator->SetMsctSkipHome(skip);
        }
        if (UserSettings* settings =
                page.client.Owner() ? page.client.Owner()->Settings() : nullptr) {
            WriteSkipHomeFlag(*settings, skip);
        }
        return false;
    });
}

}  // namespace binding_

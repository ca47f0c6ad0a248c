/*
 * Registers the page messages that the transfer windows answer, each as a row of the page-message
 * table. AddTransferPageRows wraps every piece of work through ForTransfers. The handler reads the
 * page's arguments by position with Int, Utf8 or Wide, calls the matching method on the transfer
 * windows and then answers false. RouteMessages hands AddTransferPageRows to the routes, so the
 * rows are built over this object whenever the routes fill a page table.
 */
#include "desk/transfer_windows/download/transfer_page_rows.h"

#include <string>

#include "desk/browser/page_download.h"
#include "desk/browser/web_client.h"
#include "desk/transfer_windows/download/transfer_windows.h"

namespace {

using page_values::Int;
using page_values::Utf8;
using page_values::Wide;

// A row whose work is the transfer windows'. The row answers false.
template <typename Work>
PageMessageTable::Handler ForTransfers(TransferWindows& transfers, Work work) {
    // The windows are captured by reference, so they must outlive the table, while `work` is
    // copied into the handler.
    return [&transfers, work](const PageMessage& page) {
        work(transfers, page);
        return false;
    };
}

}  // namespace

void AddTransferPageRows(PageMessageTable& d, TransferWindows& transfers) {
    using T = TransferWindows;
    using P = const PageMessage&;
    // Each row is a name, the page's argument signature and the work to run on the windows.
    auto rows = [&d, &transfers](const char* name, const char* signature, auto work) {
        d.Add(name, signature, ForTransfers(transfers, work));
    };
    rows("selectVedio", "|s", [](T& t, P p) { t.SelectVideoFile(Utf8(p, 0)); });
    rows("selectExercise", "|s", [](T& t, P p) { t.SelectExerciseFile(Utf8(p, 0)); });
    rows("removeExerciseFile", "|i", [](T& t, P p) { t.RemoveExerciseFile(Int(p, 0)); });
    rows("submitAddVedio", "|isss",
         [](T& t, P p) { t.SubmitVideo(Int(p, 0), Wide(p, 1), Wide(p, 2), Wide(p, 3)); });
    rows("cancelAddVedio", "|v*", [](T& t, P) { t.CancelAddVideo(); });
    // The upload window, owned by the page's main window, shown.
    rows("uploadManager", "|v*",
         [](T& t, P p) { t.ShowUploadManager(p.client.MainWindow(), false, true); });
    rows("selectCourseware", "|s", [](T& t, P p) { t.SelectCoursewareFile(Utf8(p, 0)); });
    rows("submitAddCourseware", "|isss",
         [](T& t, P p) { t.SubmitCourseware(Int(p, 0), Wide(p, 1), Wide(p, 2), Wide(p, 3)); });
    // The cause records the asking browser and whether the message was sent during a user event.
    rows("downloadObject", "|ss", [](T& t, P p) {
        t.DownloadObject(Wide(p, 0), Wide(p, 1),
                         WhoAsks(p.browser, p.message->IsSentInUserEvent()));
    });
}

void DownloadTransferWindows::RouteMessages(MessageRoutes& routes, MainWindowHost&) {
    routes.AddPageRows([this](PageMessageTable& rows) { AddTransferPageRows(rows, *this); });
}

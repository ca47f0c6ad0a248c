/*
 * Sizes the reader's window, waits for the page and for a view tall enough, and hands back the
 * view's widget so tests can send mouse input to it.
 */
#include "reader/tests/view_input.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/win/ui/window.h"
#include "reader/tests/reader_harness.h"

namespace mirel::reader::test {

GtkWidget* ShowPageSized(ReaderRun& reader, const std::string& page, int width, int height,
                         int minHeight) {
    win::MoveWindow(reader.hwnd(), 0, 0, width, height, TRUE);
    if (!reader.WaitForPage(page)) {
        return nullptr;
    }
    GtkWidget* view = ViewOf(reader.browser());
    // When there is no view, or it never grows past minHeight, a failure is recorded and null is
    // returned.
    if (!view || !RunUntil([&] { return gtk_widget_get_allocated_height(view) > minHeight; })) {
        ADD_FAILURE() << "the view did not grow to " << minHeight << " pixels";
        return nullptr;
    }
    RunFor(300);
    return view;
}

}  // namespace mirel::reader::test

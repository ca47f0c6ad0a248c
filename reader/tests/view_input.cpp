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
    if (!view || !RunUntil([&] { return gtk_widget_get_allocated_height(view) > minHeight; })) {
        ADD_FAILURE() << "the view did not grow to " << minHeight << " pixels";
        return nullptr;
    }
    RunFor(300);
    return view;
}

void SendButton(GtkWidget* view, GdkEventType type, unsigned button, double x, double y) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->button.button = button;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
    gtk_widget_event(view, event);
    gdk_event_free(event);
}

}  // namespace mirel::reader::test

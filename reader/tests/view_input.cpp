#include "reader/tests/view_input.h"

#include <gtk/gtk.h>

namespace mirel::reader::test {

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

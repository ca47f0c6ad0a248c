#pragma once

// Mouse input for a web view in tests, as the display would deliver it.

#include <gdk/gdk.h>

typedef struct _GtkWidget GtkWidget;

namespace mirel::reader::test {

// Hands the view one button event (press or release) at a point of its own.
void SendButton(GtkWidget* view, GdkEventType type, unsigned button, double x, double y);

}  // namespace mirel::reader::test

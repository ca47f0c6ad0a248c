#pragma once

// Mouse input for a web view in tests, as the display would deliver it.

#include <gdk/gdk.h>

#include <string>

typedef struct _GtkWidget GtkWidget;

namespace mirel::reader::test {

class ReaderRun;

// Places the reader's window at 0,0 in the size, waits until it shows `page`
// in a view at least minHeight pixels high, and lets it lay out; the view,
// or null (the test has failed) when that does not come.
GtkWidget* ShowPageSized(ReaderRun& reader, const std::string& page, int width, int height,
                         int minHeight);

// Hands the view one button event (press or release) at a point of its own.
void SendButton(GtkWidget* view, GdkEventType type, unsigned button, double x, double y);

}  // namespace mirel::reader::test

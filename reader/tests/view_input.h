#pragma once

// Mouse input for a web view in tests, as the display would deliver it.

#include <gdk/gdk.h>

#include <string>

#include "platform/cef/tests/cef_harness.h"

typedef struct _GtkWidget GtkWidget;

namespace mirel::reader::test {

class ReaderRun;

// Places the reader's window at 0,0 in the size, waits until it shows `page`
// in a view at least minHeight pixels high, and lets it lay out; the view,
// or null (the test has failed) when that does not come.
GtkWidget* ShowPageSized(ReaderRun& reader, const std::string& page, int width, int height,
                         int minHeight);

using cef_test::ClickView;
using cef_test::SendButton;

}  // namespace mirel::reader::test

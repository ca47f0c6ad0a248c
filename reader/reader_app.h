#pragma once

#include <string>

#include "platform/cef/cef_types.h"

namespace mirel::reader {

class MainFrame;

// The reader's start: the document path is the only argument. Every start
// opens a window of its own. 0 once the window was closed; 1 when the
// browser runtime cannot start (no display).
int wWinMain(int argc, char** argv);

// The steps of the start, in order, for wWinMain and for tests that run the
// reader inside their own process.

// The document path of the first argument: the shell passes full paths; one
// typed in a terminal is taken from the working folder, since the page's
// heading is made from the full path. Empty for none. A name that is no
// UTF-8 is opened by its bytes here, and the path given names the open file
// (its descriptor stays open for the run).
std::wstring DocumentPathFromArgument(const char* argument);
// The name a message gives the document of that path: the path itself, or
// for a descriptor's path from above, the name given as the desktop shows
// it.
std::wstring ShownDocumentName(const std::wstring& path);
// The skin kit reads the reader's skins from skin/MirelReader/ of the
// program folder.
void SetReaderSkinFolder();
// The runtime's settings: logging off, its log file under the user's
// "Mirel/reader/Runlog" folder (the folders are made when missing).
CefSettings MakeReaderSettings();
// Creates the main window, centred, with the first argument (empty: none) as
// its document. The window deletes itself when it is destroyed.
MainFrame* CreateMainWindow(const std::wstring& firstArgument);

}  // namespace mirel::reader

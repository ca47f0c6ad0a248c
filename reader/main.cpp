// MirelReader: shows a .mr question paper. The shell starts it with the
// document's path; without one it waits for the user to open a document.
#include "reader/reader_app.h"
#include "reader/reader_crash.h"

namespace {

// In place before anything else of the program runs.
const bool g_CrashHandlerInstalled = mirel::reader::InstallCrashHandler();

}  // namespace

int main(int argc, char** argv) {
    (void)g_CrashHandlerInstalled;
    return mirel::reader::wWinMain(argc, argv);
}

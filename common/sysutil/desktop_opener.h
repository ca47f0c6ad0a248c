#pragma once

// Every file, folder or web address MirelDesk hands to the desktop's opener
// (xdg-open, one argument, no shell). A file or folder goes first to the
// application GIO chooses for its type, as GTK programs open them (xdg-open
// does not know every type the desktop has registered), and to xdg-open
// only when GIO has none or cannot start it; why nothing could open it is
// logged and told to the caller. Pages can ask for openings in bursts
// (a payment page, pop-ups), so all of them go through this one opener: one
// launch of a kind runs at a time, a few more of the kind wait their turn,
// and the rest are dropped, as is a repeat of the same target within a few
// seconds; each drop is logged. A page that asks on its own, with no
// user's action behind it, could go on asking for ever: such openings are
// a few a minute, whatever their targets. A launch counts as done when the
// opener ends, or when it still runs after a few seconds (it then runs the
// program it started in the foreground, which stays open); xdg-open as the
// last resort of a file or folder gets longer to fail.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace mirel {

// Launches of one kind run one at a time; the kinds do not wait for each
// other.
enum class OpenKind { kWebAddress, kFile, kFolder };

// Why the target is opened: the user's action (in the program's windows, or
// a click that made a page ask), or a page's asking on its own (its script
// as it runs, or a message that does not tell what led to it).
enum class OpenCause { kUserAction, kPageAlone };

enum class OpenRequest {
    kAccepted,  // it runs now, or once the launches before it are done
    kRepeated,  // the same target was accepted moments ago: dropped
    kBusy,      // too many launches of its kind wait already: dropped
    kTooOften,  // pages alone asked for their openings of this minute already: dropped
    kNoOpener,  // there is no opener to start
};

// Why an accepted opening did not open.
enum class OpenFailure {
    kNone,           // it opened
    kGone,           // nothing is at the path any more
    kNoApplication,  // no program is registered for a file of its type
    kNoFileManager,  // a folder, and no program is registered to show folders
    kNoOpener,       // a web address, and the opener could not be started
    kOpenerFailed,   // the program for it, or the opener, started but failed
};

struct OpenEnd {
    bool opened = false;
    OpenFailure failure = OpenFailure::kNone;
    // The desktop's own words on the failure, for the log (may be empty).
    std::string detail;
};

// Told once for an accepted request, on the opener's own thread: opened
// when the opener ended with status 0 or still ran when its launch counted
// as done; else why not.
using OpenDone = std::function<void(const OpenEnd& end)>;

// Hands the target to `opener` (a program's full path; empty: for a file or
// folder GIO's choice, else xdg-open from PATH) as its one argument.
// Callers decide which targets may be opened.
OpenRequest OpenOnDesktop(const std::wstring& target, OpenKind kind, OpenDone done = {},
                          const std::wstring& opener = std::wstring(),
                          OpenCause cause = OpenCause::kUserAction);

// The clock the opener reads for its intervals: the steady clock, or the
// one a test sets (an empty one puts the steady clock back).
using OpenerClock = std::function<std::chrono::steady_clock::time_point()>;
void SetOpenerClock(OpenerClock clock);

// How long a repeat of the same target is dropped, how long a running
// opener holds its kind's turn, and how many launches of a kind may wait.
inline constexpr int kOpenRepeatMs = 3000;
inline constexpr int kOpenHandOverMs = 5000;
// A file or folder that GIO had no program for reaches xdg-open as the last
// resort, which then mostly ends with a failure, after trying what else it
// knows (many seconds on a busy machine): its launch holds the kind's turn
// this long before it counts as done, so that such a late failure is still
// told.
inline constexpr int kOpenLastResortMs = 20000;
inline constexpr size_t kOpenWaitingMax = 4;
// How many openings pages alone may ask for within any minute.
inline constexpr size_t kPageOpensPerMinute = 3;

}  // namespace mirel

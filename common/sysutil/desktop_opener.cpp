/*
 * Opens web addresses, files and folders through the desktop. OpenOnDesktop builds a Launch and
 * hands it to the one process-wide Opener, which, under its lock, refuses repeats of a recent
 * target, too many page-alone openings per minute and full queues, then queues the launch or
 * starts a detached thread for its kind. That thread runs the kind's launches in turn with RunOne
 * and calls each done callback with the result. RunOne tries GIO's default application first for
 * files and folders with no caller-chosen opener, and the opener program otherwise or after that.
 */
#include "common/sysutil/desktop_opener.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <gio/gio.h>

#include "common/logger/logger.h"
#include "platform/glib/gobject_ptr.h"
#include "platform/win/files.h"
#include "platform/win/spawn.h"

namespace mirel {
namespace {

using Clock = std::chrono::steady_clock;

const wchar_t* KindName(OpenKind kind) {
    switch (kind) {
        case OpenKind::kWebAddress:
            return L"a web address";
        case OpenKind::kFile:
            return L"a file";
        case OpenKind::kFolder:
            return L"a folder";
    }
    // Reached only for a value outside the enum.
    return L"a target";
}

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

struct Launch {
    std::wstring opener;
    std::wstring target;
    OpenKind kind;
    OpenCause cause;
    OpenDone done;
    // The desktop's own choice first (GIO, as GTK programs open files), the
    // opener only when that fails.
    bool desktop_first = false;
};

bool UsesDesktopChoice(OpenKind kind, const std::wstring& opener) {
    // Only the caller's opener counts here: an xdg-open found on the path still leaves files and
    // folders to GIO first.
    return opener.empty() && kind != OpenKind::kWebAddress;
}

OpenFailure NoProgramFor(OpenKind kind) {
    return kind == OpenKind::kFolder ? OpenFailure::kNoFileManager : OpenFailure::kNoApplication;
}

OpenEnd Opened() {
    OpenEnd end;
    end.opened = true;
    return end;
}

OpenEnd Failed(OpenFailure failure, std::string detail) {
    return OpenEnd{false, failure, std::move(detail)};
}

// The file or folder through GIO's default application for its type.
OpenEnd OpenWithDesktopChoice(const std::wstring& target, OpenKind kind) {
    const glib::GObjectPtr<GFile> file =
        glib::GObjectPtr<GFile>::Adopt(g_file_new_for_path(win::ToSystemPath(target).c_str()));
    const glib::GCharPtr uri(g_file_get_uri(file.get()));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.get(), nullptr, &error)) {
        return Opened();
    }
    // Without a GError the failure stays "no application"; with one, not found means the target is
    // gone, not supported keeps "no application", and anything else means the chosen program would
    // not start.
    OpenEnd end = Failed(NoProgramFor(kind), "no application for its type");
    if (error) {
        end.detail = error->message;
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
            end.failure = OpenFailure::kGone;
        } else if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
            end.failure = OpenFailure::kOpenerFailed;  // its program would not start
        }
    }
    g_clear_error(&error);
    return end;
}

// xdg-open's own exit statuses: 2 when the target does not exist, 3 when
// it has no tool for it.
constexpr int kXdgOpenGone = 2;

// Per kind: whether a runner thread is working, and the launches waiting for it, oldest first.
struct KindState {
    bool running = false;
    std::deque<Launch> waiting;
};

// Lives for the whole process (never destroyed), so that a launch still
// running at exit never meets a destroyed opener.
class Opener {
public:
    OpenRequest Request(Launch launch) {
        std::lock_guard<std::mutex> lock(lock_);
        const Clock::time_point now = Now();
        // Stale entries go first, so the checks below see only the last kOpenRepeatMs and the last
        // minute.
        ForgetOldTargets(now);
        // A repeat is matched by target text alone, whatever its kind or cause.
        if (recent_.count(launch.target)) {
            return OpenRequest::kRepeated;
        }
        const bool page_alone = launch.cause == OpenCause::kPageAlone;
        if (page_alone && page_opens_.size() >= kPageOpensPerMinute) {
            return OpenRequest::kTooOften;
        }
        KindState& state = kinds_[launch.kind];
        if (state.running && state.waiting.size() >= kOpenWaitingMax) {
            return OpenRequest::kBusy;
        }
        // Only an accepted request is recorded: a refused one neither blocks a later repeat nor
        // counts toward the page limit.
        recent_[launch.target] = now;
        if (page_alone) {
            page_opens_.push_back(now);
        }
        // One thread per kind: a folder can open while a file's opener runs, but a second file
        // waits in line.
        if (state.running) {
            state.waiting.push_back(std::move(launch));
            return OpenRequest::kAccepted;
        }
        state.running = true;
        // Detached: the thread uses this Opener, which is never destroyed.
        std::thread([this, first = std::move(launch)]() mutable {
            RunKind(std::move(first));
        }).detach();
        return OpenRequest::kAccepted;
    }

    void SetClock(OpenerClock clock) {
        std::lock_guard<std::mutex> lock(lock_);
        clock_ = std::move(clock);
    }

private:
    Clock::time_point Now() const { return clock_ ? clock_() : Clock::now(); }

    void ForgetOldTargets(Clock::time_point now) {
        for (auto it = recent_.begin(); it != recent_.end();) {
            it = now - it->second >= std::chrono::milliseconds(kOpenRepeatMs) ? recent_.erase(it)
                                                                              : std::next(it);
        }
        // page_opens_ is oldest first, so popping from the front stops at the first opening within
        // the minute.
        while (!page_opens_.empty() && now - page_opens_.front() >= std::chrono::minutes(1)) {
            page_opens_.pop_front();
        }
    }

    // The kind's launches, one after another, until none waits.
    void RunKind(Launch launch) {
        const OpenKind kind = launch.kind;
        for (;;) {
            const OpenEnd end = RunOne(launch);
            // Called without lock_ held, so the callback may call OpenOnDesktop again.
            if (launch.done) {
                launch.done(end);
            }
            std::lock_guard<std::mutex> lock(lock_);
            KindState& state = kinds_[kind];
            // running is cleared under the same lock Request takes, so a launch arriving now is
            // either queued in time or starts a new thread.
            if (state.waiting.empty()) {
                state.running = false;
                return;
            }
            launch = std::move(state.waiting.front());
            state.waiting.pop_front();
        }
    }

    static OpenEnd RunOne(const Launch& launch) {
        const wchar_t* what = KindName(launch.kind);
        OpenEnd desktop;
        if (launch.desktop_first) {
            desktop = OpenWithDesktopChoice(launch.target, launch.kind);
            if (desktop.opened) {
                return desktop;
            }
            const std::wstring why = win::FromSystemPath(desktop.detail);
            // With no opener program at all, GIO's failure is the answer.
            if (launch.opener.empty()) {
                LogWarn(Log(), L"the desktop could not open %ls: %ls; there is no xdg-open to try",
                        what, why.c_str());
                return desktop;
            }
            LogWarn(Log(), L"the desktop has no application for %ls (%ls); trying xdg-open", what,
                    why.c_str());
        }
        // After a GIO failure the opener gets kOpenLastResortMs, otherwise kOpenHandOverMs, to
        // exit or be found still running.
        const win::ProgramRun run =
            win::RunProgramFor(launch.opener, {launch.target},
                               launch.desktop_first ? kOpenLastResortMs : kOpenHandOverMs);
        switch (run.end) {
            // An opener still running when the wait ends is taken as having handed the target
            // over.
            case win::ProgramEnd::kStillRunning:
                return Opened();
            case win::ProgramEnd::kExited:
                if (run.exit_code == 0) {
                    return Opened();
                }
                LogWarn(Log(), L"the desktop could not open %ls: its opener ended with %d", what,
                        run.exit_code);
                // Exit 2 means gone only after GIO tried; for a web address or a caller's opener
                // it is an ordinary failure.
                if (run.exit_code == kXdgOpenGone && launch.desktop_first) {
                    return Failed(OpenFailure::kGone, "xdg-open found nothing there");
                }
                // Where GIO knew of no program, xdg-open failing says no more.
                return launch.desktop_first && desktop.failure != OpenFailure::kOpenerFailed
                           ? desktop
                           : Failed(OpenFailure::kOpenerFailed,
                                    "the opener ended with " + std::to_string(run.exit_code));
            case win::ProgramEnd::kKilled:
                LogWarn(Log(), L"the desktop could not open %ls: its opener was killed", what);
                return Failed(OpenFailure::kOpenerFailed, "the opener was killed");
            case win::ProgramEnd::kNotStarted:
                break;
        }
        LogWarn(Log(), L"the desktop could not open %ls: its opener did not start", what);
        // With GIO tried, its own failure is kept; otherwise the missing opener is reported.
        return launch.desktop_first ? desktop
                                    : Failed(OpenFailure::kNoOpener, "the opener did not start");
    }

    std::mutex lock_;
    std::map<OpenKind, KindState> kinds_;
    std::map<std::wstring, Clock::time_point> recent_;
    // When the openings that pages alone asked for within the last minute
    // were accepted, oldest first.
    std::deque<Clock::time_point> page_opens_;
    OpenerClock clock_;
};

Opener& TheOpener() {
    // Allocated and never freed, so detached runner threads can outlive static destruction.
    static Opener* opener = new Opener();
    return *opener;
}

}  // namespace

OpenRequest OpenOnDesktop(const std::wstring& target, OpenKind kind, OpenDone done,
                          const std::wstring& opener, OpenCause cause) {
    // With no opener given, xdg-open is looked up on the path on each call, and the lookup may
    // find nothing.
    Launch launch{opener.empty() ? win::FindProgramOnPath(L"xdg-open") : opener,
                  target,
                  kind,
                  cause,
                  std::move(done),
                  UsesDesktopChoice(kind, opener)};
    // Only a web address with no xdg-open on the path ends here; files and folders still have GIO.
    if (launch.opener.empty() && !launch.desktop_first) {
        LogWarn(Log(), L"%ls not opened: the desktop has no opener", KindName(kind));
        return OpenRequest::kNoOpener;
    }
    const OpenRequest request = TheOpener().Request(std::move(launch));
    // Only refusals are logged here; an accepted launch reports through its done callback.
    if (request == OpenRequest::kRepeated) {
        LogWarn(Log(), L"%ls not opened: the same was opened moments ago", KindName(kind));
    } else if (request == OpenRequest::kBusy) {
        LogWarn(Log(), L"%ls not opened: %zu openings of its kind wait already", KindName(kind),
                kOpenWaitingMax);
    } else if (request == OpenRequest::kTooOften) {
        LogWarn(Log(),
                L"%ls not opened: a page asked for it with no user action, and pages had their "
                L"%zu such openings of the minute already",
                KindName(kind), kPageOpensPerMinute);
    }
    return request;
}

// An empty clock puts Now back on steady_clock.
void SetOpenerClock(OpenerClock clock) {
    TheOpener().SetClock(std::move(clock));
}

}  // namespace mirel

#pragma once

// How many downloads pages add on their own in a span of time, and when a
// page's own request may show a box.
//
// A request is the user's when the asking page's view had the user's own
// input (a press of the pointer or a key) just before it, and the page's
// own otherwise (desk/browser/page_download.h decides; DownloadHost::cause
// carries it). Browsers let a page start a few downloads on its own and one
// more after each input of the user's; past that, nothing more without the
// user. So past kAddsPerSpan in the last kSpan, a page's own request of the
// prepared route (no dialog) is refused. The user's requests are never
// counted here: a student clicking through a list of papers gets every one,
// while a page that asks in a loop (twenty a second) adds ten a minute at
// the most, whatever it holds.
//
// A page's own request shows at most one box of any kind (a refusal's
// prompt, the Save dialog): at the first such request, and again only after
// a whole kSpan passed without one, so a page asking in a loop shows one
// box, not one a minute, and never keeps a box on the screen. The rest are
// refused without a box (and logged, thinned: refusal_log.h). The user's
// requests are told every time.
//
// Used under the list's lock.

#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>

#include "desk/transfer/page_byte_budget.h"

// Why a page's own request is refused; kNone: it is not. The user is told
// with PageRefusalPrompt (download_prompts.h).
enum class PageRefusal {
    kNone,
    kBytesSpent,      // pages downloaded on their own what a span allows
    kTooOften,        // kAddsPerSpan added in the last kSpan
    kTooManyWaiting,  // kPageDownloadsWaiting wait already
};

// When a page's own doing may show a box: at the first time, and again only
// after a whole span passed without one, so a page that asks in a loop (or
// fails in one) shows one box, not one a span, and never keeps a box on the
// screen.
class QuietSpanGate {
public:
    explicit QuietSpanGate(std::chrono::seconds span) : m_Span(span) {}

    // Something wants a box now: true when it may show one.
    bool MayShow() {
        const auto now = m_Clock();
        const bool show = !m_Wanted || now - m_LastWanted >= m_Span;
        m_Wanted = true;
        m_LastWanted = now;
        return show;
    }

    // For tests: a clock of their own.
    void SetClock(PageClock clock) { m_Clock = std::move(clock); }

private:
    std::chrono::seconds m_Span;
    PageClock m_Clock = RealTimeNow;
    bool m_Wanted = false;
    std::chrono::steady_clock::time_point m_LastWanted;
};

class PageAddBound {
public:
    static constexpr size_t kAddsPerSpan = 10;
    static constexpr std::chrono::seconds kSpan{60};

    // True while fewer than the bound were added in the last span.
    bool MayAdd() {
        const auto now = m_Clock();
        while (!m_Added.empty() && now - m_Added.front() >= kSpan) {
            m_Added.pop_front();
        }
        return m_Added.size() < m_Bound;
    }

    // A page's task was added.
    void Added() {
        m_Added.push_back(m_Clock());
        while (m_Added.size() > m_Bound) {
            m_Added.pop_front();
        }
    }

    // A page's own request would show a box: true when it may, that is when
    // no page's own request wanted one in the last span.
    bool MayShowBox() { return m_Boxes.MayShow(); }

    // For tests: another bound, and a clock of their own.
    void SetBound(size_t bound) { m_Bound = bound; }
    void SetClock(PageClock clock) {
        m_Clock = clock;
        m_Boxes.SetClock(std::move(clock));
    }

private:
    PageClock m_Clock = RealTimeNow;
    size_t m_Bound = kAddsPerSpan;
    // The times of the adds still in the span, oldest first; never more
    // than the bound.
    std::deque<std::chrono::steady_clock::time_point> m_Added;
    QuietSpanGate m_Boxes{kSpan};
};

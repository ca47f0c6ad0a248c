#pragma once

// How many downloads pages add on their own (the prepared route: no dialog,
// no user's choice) in a span of time, and when a refusal is told.
//
// Browsers let a page start a few downloads on its own; past that, nothing
// more without the user. MirelDesk cannot ask the user about a page's
// request (nothing shows the request before it is made), so past
// kAddsPerSpan in the last kSpan a page's request is refused, and the user
// is told. A student clicking through a list of papers adds a few a minute;
// a page that asks in a loop (twenty a second) adds ten a minute at the
// most, whatever it holds.
//
// The user is told of a refusal once: at the first refusal of each kind,
// and again only after a whole kSpan passed without one of that kind, so a
// page asking in a loop shows one prompt, not one a minute.
//
// Used under the list's lock.

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>

#include "desk/transfer/page_byte_budget.h"

// Why a page's own request is refused; kNone: it is not.
enum class PageRefusal {
    kNone,
    kBytesSpent,      // pages downloaded on their own what a span allows
    kTooOften,        // kAddsPerSpan added in the last kSpan
    kTooManyWaiting,  // kPageDownloadsWaiting wait already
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

    // A request was refused for `why`: true when the user is to be told.
    bool TellRefusal(PageRefusal why) {
        const auto now = m_Clock();
        Told& told = m_Told[static_cast<size_t>(why)];
        const bool tell = !told.ever || now - told.last >= kSpan;
        told.ever = true;
        told.last = now;
        return tell;
    }

    // For tests: another bound, and a clock of their own.
    void SetBound(size_t bound) { m_Bound = bound; }
    void SetClock(PageClock clock) { m_Clock = std::move(clock); }

private:
    struct Told {
        bool ever = false;
        std::chrono::steady_clock::time_point last;
    };

    PageClock m_Clock = [] { return std::chrono::steady_clock::now(); };
    size_t m_Bound = kAddsPerSpan;
    // The times of the adds still in the span, oldest first; never more
    // than the bound.
    std::deque<std::chrono::steady_clock::time_point> m_Added;
    std::array<Told, 4> m_Told{};
};

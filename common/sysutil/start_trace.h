#pragma once

// A trace of the program's start for measuring it: when the environment
// names a file in MIREL_START_TRACE, every mark appends one line to it,
//   <process id> <step> <monotonic clock, ns> <CPU time of the marking
//   thread, ns>
// (tab-separated), the monotonic clock being the one every process of the
// machine shares, so that a bench can set the marks beside its own times.
// Without the variable a mark costs one test of a flag read once.

namespace mirel {

// Notes that the start has reached the end of `step` (a name without tabs
// or line breaks). Meant for the main thread's start-up; safe from any.
void MarkStartStep(const char* step);

}  // namespace mirel

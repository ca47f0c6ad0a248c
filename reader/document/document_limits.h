#pragma once

#include <cstddef>

namespace mirel::reader {

// Bounds of one page build. Documents come from outside, and the page's
// markup repeats texts (explanations under every question that shares an id,
// paper headings before every question), so a small file can ask for a page
// without end; past these bounds the build stops with an error instead.
struct DocumentLimits {
    std::size_t maxFileBytes = 16u << 20;   // the .mr file as read
    std::size_t maxPageBytes = 128u << 20;  // page text plus the answer-sheet entries
    // Questions, sub-questions, explanations and answer lines visited: a tenfold
    // margin over what a document of maxFileBytes holds, about two seconds.
    std::size_t maxSteps = 2'000'000;
    int maxNesting = 100;  // JSON arrays and objects inside each other
};

}  // namespace mirel::reader

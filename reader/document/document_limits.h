#pragma once

#include <cstddef>

namespace mirel::reader {

// Bounds of one page build. Documents come from outside, and the page's
// markup repeats texts (explanations under every question that shares an id,
// sub-questions under every question that shares an id, paper headings
// before every question), so a small file can ask for a page without end;
// past these bounds the build stops with an error instead.
struct DocumentLimits {
    std::size_t maxFileBytes = 16u << 20;  // the .mr file as read
    // Page text plus the answer-sheet entries. Real documents give a page about
    // as long as their JSON text (the 5 MB benchmark document, 3.9 MB of JSON,
    // gives 3.8 MB; papers of short questions about three times their text).
    // A page may take pageBytesPerTextByte bytes for every byte of the text
    // plus pageAllowance, and never more than maxPageBytes, which a document
    // of maxFileBytes stays within.
    std::size_t pageBytesPerTextByte = 6;
    std::size_t pageAllowance = 1u << 20;
    std::size_t maxPageBytes = 24u << 20;
    // Questions, sub-questions, explanations and answer lines visited: a tenfold
    // margin over what a document of maxFileBytes holds, about two seconds.
    std::size_t maxSteps = 2'000'000;
    int maxNesting = 100;  // JSON arrays and objects inside each other

    // The bound of the page of a document whose JSON text has textBytes bytes.
    std::size_t PageBoundFor(std::size_t textBytes) const {
        if (pageBytesPerTextByte != 0 && textBytes > maxPageBytes / pageBytesPerTextByte) {
            return maxPageBytes;
        }
        const std::size_t bound = textBytes * pageBytesPerTextByte + pageAllowance;
        return bound < pageAllowance || bound > maxPageBytes ? maxPageBytes : bound;
    }
};

}  // namespace mirel::reader

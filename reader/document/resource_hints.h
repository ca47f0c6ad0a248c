#pragma once

#include <string>

namespace mirel::reader {

// Takes the resource hints out of a built page: every `<link>` whose rel
// names preconnect, dns-prefetch, prefetch, preload, modulepreload or
// prerender. The page's policy does not cover all of them (a preconnect
// opens a connection to any host it names), so they must not reach the
// engine.
//
// Documents carry HTML of their own, so the page is read as the engine's
// tokenizer reads a tag, from every "<link" in the text whatever surrounds
// it: a link the engine could see anywhere is judged with the attributes
// the engine would give it. A rel whose character references cannot be read
// for sure counts as a hint. A hint is replaced by one blank, so no new tag
// forms across the gap; should taking one out change how another reads (one
// nested in the other's quotes), the links still found are left as text
// ("&lt;link").
void RemoveResourceHints(std::string& page);

}  // namespace mirel::reader

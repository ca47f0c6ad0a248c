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
// forms across the gap. A "<link" inside the tag read before it (in one of
// its values, or after one that never closes) is left as text ("&lt;link"):
// it reads back the same inside a value, and wherever else the engine may
// see it, it sees no tag; so taking a hint out never lets another reach
// further, and each character is read once.
void RemoveResourceHints(std::string& page);

}  // namespace mirel::reader

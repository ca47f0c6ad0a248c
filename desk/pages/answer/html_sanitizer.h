#pragma once

// The service's HTML texts (answers, explanation headings and contents) are
// shown in a page of the program; they are cut down to the markup answers
// use before they go in. Kept: text, and the elements of formatting,
// paragraphs, line breaks, lists, sub- and superscripts, tables, pictures
// and links, with attributes of layout and formatting only. Left out with
// all they hold: scripts, styles, frames, objects, forms' fields and
// everything whose content the browser does not read as markup. Left out,
// their content kept: every other element. Never kept: event attributes
// ("on..."), ids and names, a style that could load or run anything, and
// any address but, for a link, an http or https one or a path of the
// service (made an address of `serviceRoot`), and for a picture, an address
// of the service's own origin, a path of the service or an inline picture
// of a common image type. Addresses are read as weburl/web_url.h reads
// them: one with a user part is none. What comes out is written again by the sanitiser:
// every tag closed as it opened, every attribute value quoted and escaped,
// so the browser reads exactly the markup that was kept.

#include <cstddef>
#include <string>

namespace mirel {

// Bytes of one text that the sanitiser reads; a longer text is cut there
// (before a whole character), far beyond any answer or explanation, inline
// pictures included. The work grows with what is read, so no reply makes
// the window that builds the page wait for more than that. Elements nest
// at most 128 deep and a tag's first 64 attributes are read, so no text
// makes a tag cost more than a constant.
inline constexpr std::size_t kMaxServiceHtmlBytes = 1024 * 1024;

// `fragment` is UTF-8; so is the result. `serviceRoot` is "http://host[:port]"
// without a trailing "/".
std::string SanitizeServiceHtml(const std::string& fragment, const std::string& serviceRoot);

}  // namespace mirel

#pragma once

#include <string>
#include <string_view>

namespace mirel::reader {

// "scheme://host:port" of an http or https service root, for the page's
// policy; empty for anything else (another scheme, no usable host, a bad
// port), which then allows no source at all.
std::string ServiceOrigin(std::string_view serviceRoot);

// The content security policy of the reader's page. Documents carry HTML of
// their own, shown as it stands, and the page must not fetch from anywhere on
// their behalf: a picture from a stranger's host tells the stranger when and
// where a paper was read. So pictures (also data: ones), media, style sheets
// and fonts come only from the service's origin, inline styles stay, and
// nothing else loads: no scripts, frames, plug-ins, form submissions or base
// address of the document's own.
std::string PagePolicy(std::string_view serviceRoot);

}  // namespace mirel::reader

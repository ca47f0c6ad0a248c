#pragma once

// The answer-detail page: one HTML text made of the program's own frame,
// the answer of the question (by its type) and its explanations. Every text
// of the service goes in through SanitizeServiceHtml, and the page's head
// carries a content security policy: pictures only from the service's
// origin (and inline ones), its own style, nothing else.

#include <string>
#include <vector>

#include "desk/pages/answer/answer_records.h"

namespace mirel {

// The whole page, UTF-8. `serviceRoot` is the root the texts' picture paths
// are taken from (html_sanitizer.h).
std::string BuildAnswerHtml(const std::vector<ZnjfAnswerItem>& answers,
                            const std::vector<ZnjfAnswerSection>& sections,
                            const std::string& serviceRoot);

// The page's own addresses, under a host that no server answers: the first,
// empty load of the browser, and the address the built page is shown under.
inline constexpr char kAnswerPageFirstUrl[] = "https://znjf-answer.invalid/answer.html";
inline constexpr char kAnswerPageUrl[] = "http://znjf-answer.invalid/answer.html";

}  // namespace mirel

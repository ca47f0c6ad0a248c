#pragma once

// The two answer requests of one question, run on a worker thread.

#include <atomic>
#include <string>

#include "desk/pages/answer/answer_records.h"

namespace mirel {

inline constexpr char kAnswerListPath[] = "/service/snmr/newtitle/getAnswerDetail";
inline constexpr char kAnswerSectionPath[] = "/service/xt/answerDetail/getAnswerDetailShow";

// "?quesId=<decimal>&subjectId=<subject, percent-encoded>".
std::string AnswerQuery(int quesId, const std::wstring& subject);

// GETs the answers, then (when that reply was JSON) the explanations, from
// the service root. A failed transfer is logged; what could not be read
// leaves its list empty. `stop` set while a transfer runs ends it early
// (nothing more is requested then).
ZnjfAnswerRecords FetchZnjfAnswerRecords(const std::string& serviceRoot, int quesId,
                                         const std::wstring& subject,
                                         const std::atomic<bool>& stop);

}  // namespace mirel

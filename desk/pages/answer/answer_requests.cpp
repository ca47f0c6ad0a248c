/*
 * Fetches one question's answers and explanations with two GETs that share one query string, and
 * parses each reply into a ZnjfAnswerRecords. Get logs any non-OK transfer result and returns
 * whatever reply text it gathered.
 */
#include "desk/pages/answer/answer_requests.h"

#include <curl/curl.h>

#include "common/logger/logger.h"
#include "common/net/http_request.h"
#include "common/net/url_encode.h"
#include "common/sysutil/text_conversion.h"

namespace mirel {
namespace {

// One GET with a fresh handle (none: CURLE_FAILED_INIT, nothing sent).
std::string Get(const std::string& url, const std::atomic<bool>& stop) {
    std::string reply;
    const CURLcode result = HttpGet(url, reply, NewEasyHandle(&stop));
    if (result != CURLE_OK) {
        LogInfo(GetLogger(L"MirelDesk"), L"MainFrame.getZNJFAnswerDetailVO Info:%d",
                static_cast<int>(result));
    }
    return reply;
}

}  // namespace

std::string AnswerQuery(int quesId, const std::wstring& subject) {
    // The subject is turned into UTF-8 before percent-encoding. For example, quesId 42 gives
    // "?quesId=42&subjectId=" followed by the encoded subject.
    return "?quesId=" + std::to_string(quesId) + "&subjectId=" + UrlEncode(WideToUtf8(subject));
}

ZnjfAnswerRecords FetchZnjfAnswerRecords(const std::string& serviceRoot, int quesId,
                                         const std::wstring& subject,
                                         const std::atomic<bool>& stop) {
    ZnjfAnswerRecords records;
    const std::string query = AnswerQuery(quesId, subject);
    const std::string answers = Get(serviceRoot + kAnswerListPath + query, stop);
    // A JSON reply that is not a list still lets the explanations be fetched. Only unparsable text
    // (an empty reply included) or a set stop skips the second request.
    if (ParseZnjfAnswerReply(answers, records.answers) == AnswerReplyStatus::kNotJson || stop) {
        return records;
    }
    ParseZnjfSectionReply(Get(serviceRoot + kAnswerSectionPath + query, stop), records.sections);
    return records;
}

}  // namespace mirel

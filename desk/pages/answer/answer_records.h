#pragma once

// The answers and explanations of the question whose video the code-search
// page plays, as the service's two answer replies give them, and reading
// those replies without trusting their shape.

#include <string>
#include <vector>

// One answer of the question (the JSON keys are the field names).
struct ZnjfAnswerItem {
    int quesId = 0;
    std::wstring answer;
    std::wstring answerDetail;
    // Decides how the answer is shown: 6 by parts, 1 and 2 in a line, any
    // other value below the heading.
    int baseQuesTypeId = 0;
    // The number of the part, for type 6.
    int pageNum = 0;
    std::wstring subAnswer;
};

// One explanation of the question.
struct ZnjfAnswerSection {
    int adId = 0;
    std::wstring subject;
    int quesId = 0;
    int mid = 0;
    int type = 0;
    std::wstring title;
    std::wstring content;
    std::wstring picture;
    std::wstring createTime;
    int adoption = 0;
    int auditStatus = 0;
    int auditMid = 0;
    std::wstring auditTime;
    int status = 0;
    std::wstring adMidName;
    int answerSupport = 0;
};

// Both lists of one question.
struct ZnjfAnswerRecords {
    std::vector<ZnjfAnswerItem> answers;
    std::vector<ZnjfAnswerSection> sections;
};

namespace mirel {

// How a reply was read.
enum class AnswerReplyStatus {
    kRead,     // a JSON array: its object elements became records, in order
    kNoList,   // JSON, but not an array: no records
    kNotJson,  // not JSON (an empty reply included): no records
};

// The answers reply. Elements that are no object are left out; a member that
// is missing or of the wrong type reads as 0 or an empty text; texts are
// UTF-8 (a broken sequence becomes U+FFFD).
AnswerReplyStatus ParseZnjfAnswerReply(const std::string& reply,
                                       std::vector<ZnjfAnswerItem>& answers);
// The explanations reply, read the same way.
AnswerReplyStatus ParseZnjfSectionReply(const std::string& reply,
                                        std::vector<ZnjfAnswerSection>& sections);

}  // namespace mirel

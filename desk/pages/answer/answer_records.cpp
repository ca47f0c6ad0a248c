/*
 * Turns the service's two answer replies into records. ReadList parses the reply, requires a
 * top-level array and passes each object element to a reader. ReadAnswer and ReadSection copy
 * fixed keys through IntOf and TextOf, which fall back to 0 and an empty text when a member is
 * missing or unreadable.
 */
#include "desk/pages/answer/answer_records.h"

#include <json/value.h>

#include "common/sysutil/text_conversion.h"
#include "desk/pages/json_text.h"

namespace mirel {
namespace {

// A member of the wrong type reads as a missing one.
int IntOf(const Json::Value& element, const char* key) {
    // The value is used only when JsonMemberInt reports success; on a false return the result is
    // 0, whatever it left in value.
    int value = 0;
    return JsonMemberInt(element, key, value) ? value : 0;
}

std::wstring TextOf(const Json::Value& element, const char* key) {
    std::string text;
    // A member that JsonMemberText cannot read gives an empty wide string rather than an error.
    return JsonMemberText(element, key, text) ? Utf8ToWide(std::move(text)) : std::wstring();
}

ZnjfAnswerItem ReadAnswer(const Json::Value& element) {
    ZnjfAnswerItem item;
    item.quesId = IntOf(element, "quesId");
    item.answer = TextOf(element, "answer");
    item.answerDetail = TextOf(element, "answerDetail");
    item.baseQuesTypeId = IntOf(element, "baseQuesTypeId");
    item.pageNum = IntOf(element, "pageNum");
    item.subAnswer = TextOf(element, "subAnswer");
    return item;
}

ZnjfAnswerSection ReadSection(const Json::Value& element) {
    ZnjfAnswerSection section;
    section.adId = IntOf(element, "adId");
    section.subject = TextOf(element, "subject");
    section.quesId = IntOf(element, "quesId");
    section.mid = IntOf(element, "mid");
    section.type = IntOf(element, "type");
    section.title = TextOf(element, "title");
    section.content = TextOf(element, "content");
    section.picture = TextOf(element, "picture");
    section.createTime = TextOf(element, "createTime");
    section.adoption = IntOf(element, "adoption");
    section.auditStatus = IntOf(element, "auditStatus");
    section.auditMid = IntOf(element, "auditMid");
    section.auditTime = TextOf(element, "auditTime");
    section.status = IntOf(element, "status");
    section.adMidName = TextOf(element, "adMidName");
    section.answerSupport = IntOf(element, "answerSupport");
    return section;
}

template <typename Record, typename Read>
AnswerReplyStatus ReadList(const std::string& reply, std::vector<Record>& out, Read read) {
    // Cleared before parsing, so kNotJson and kNoList always leave out empty and never hold
    // records from an earlier call.
    out.clear();
    Json::Value root;
    if (!ParseJson(reply, root)) {
        return AnswerReplyStatus::kNotJson;
    }
    if (!root.isArray()) {
        return AnswerReplyStatus::kNoList;
    }
    // Elements that are not objects, such as numbers or nested arrays, are skipped. For example,
    // [1, {…}] yields one record and still returns kRead.
    for (const Json::Value& element : root) {
        if (element.isObject()) {
            out.push_back(read(element));
        }
    }
    return AnswerReplyStatus::kRead;
}

}  // namespace

AnswerReplyStatus ParseZnjfAnswerReply(const std::string& reply,
                                       std::vector<ZnjfAnswerItem>& answers) {
    return ReadList(reply, answers, ReadAnswer);
}

AnswerReplyStatus ParseZnjfSectionReply(const std::string& reply,
                                        std::vector<ZnjfAnswerSection>& sections) {
    return ReadList(reply, sections, ReadSection);
}

}  // namespace mirel

/*
 * Turns the service's JSON replies into the page's records. Both parsers first parse the whole
 * text with mirel::ParseJson and check the types of the root and of the reply's own members. Only
 * then do they fill records through ReadRecord, which walks one table of key-to-member pointers
 * per record type. An absent or wrongly typed member of a record keeps that record's default, so
 * only the root and the reply's own members can fail a parse. The search parser writes into
 * `result` only after every shape check has passed.
 */
#include "desk/pages/codesearch/search_records.h"

#include <json/json.h>

#include "desk/pages/json_text.h"
#include "platform/win/codepage.h"

namespace {

// A record's members by key: the texts and the numbers, each read with its
// type checked (a member of another type reads as empty or 0).
template <typename Record>
struct TextField {
    const char* key;
    std::wstring Record::*field;
};
template <typename Record>
struct IntField {
    const char* key;
    int Record::*field;
};

template <typename Record, std::size_t T, std::size_t I>
Record ReadRecord(const Json::Value& object, const TextField<Record> (&texts)[T],
                  const IntField<Record> (&ints)[I]) {
    Record record;
    if (!object.isObject()) {
        return record;
    }
    for (const TextField<Record>& text : texts) {
        std::string value;
        if (mirel::JsonMemberText(object, text.key, value)) {
            // The service's texts arrive as UTF-8 and are widened for the skin's wide strings.
            record.*text.field = win::MultiByteToWide(win::CodePage::Utf8, value);
        }
    }
    for (const IntField<Record>& number : ints) {
        int value = 0;
        if (mirel::JsonMemberInt(object, number.key, value)) {
            // Written only when the read succeeds, so a failed read leaves the record's 0.
            record.*number.field = value;
        }
    }
    return record;
}

// The history's book has seven texts and two numbers; subjectId is read as text, not as a number.
constexpr TextField<ZnjfBookRecord> kBookTexts[] = {
    {"bookCode", &ZnjfBookRecord::bookCode},       {"bookName", &ZnjfBookRecord::bookName},
    {"gradeName", &ZnjfBookRecord::gradeName},     {"subjectId", &ZnjfBookRecord::subjectId},
    {"subjectName", &ZnjfBookRecord::subjectName}, {"bookDis", &ZnjfBookRecord::bookDis},
    {"imgPath", &ZnjfBookRecord::imgPath},
};
constexpr IntField<ZnjfBookRecord> kBookInts[] = {
    {"bookId", &ZnjfBookRecord::bookId},
    {"grade", &ZnjfBookRecord::grade},
};

// The same book keys as the history, plus createTime and nine numbers.
constexpr TextField<ZnjfSearchBook> kSearchBookTexts[] = {
    {"bookCode", &ZnjfSearchBook::bookCode},       {"bookName", &ZnjfSearchBook::bookName},
    {"subjectId", &ZnjfSearchBook::subjectId},     {"bookDis", &ZnjfSearchBook::bookDis},
    {"imgPath", &ZnjfSearchBook::imgPath},         {"createTime", &ZnjfSearchBook::createTime},
    {"subjectName", &ZnjfSearchBook::subjectName}, {"gradeName", &ZnjfSearchBook::gradeName},
};
constexpr IntField<ZnjfSearchBook> kSearchBookInts[] = {
    {"bookId", &ZnjfSearchBook::bookId},           {"areaId", &ZnjfSearchBook::areaId},
    {"mrYear", &ZnjfSearchBook::mrYear},           {"grade", &ZnjfSearchBook::grade},
    {"status", &ZnjfSearchBook::status},           {"createUser", &ZnjfSearchBook::createUser},
    {"chapterSum", &ZnjfSearchBook::chapterSum},   {"newTitleNum", &ZnjfSearchBook::newTitleNum},
    {"subjectType", &ZnjfSearchBook::subjectType},
};

using Q = ZnjfQuestionRecord;
// mrYear is text in a question but a number in kSearchBookInts, so a question that sends it as a
// number reads it as empty.
constexpr TextField<Q> kQuestionTexts[] = {
    {"mrYear", &Q::mrYear},           {"title", &Q::title},
    {"options", &Q::options},         {"answerDetail", &Q::answerDetail},
    {"answerUser", &Q::answerUser},   {"answer", &Q::answer},
    {"mediapath", &Q::mediapath},     {"paperName", &Q::paperName},
    {"mediacode", &Q::mediacode},     {"subject", &Q::subject},
    {"subjectName", &Q::subjectName}, {"bookCode", &Q::bookCode},
    {"videoName", &Q::videoName},
};
constexpr IntField<Q> kQuestionInts[] = {
    {"quesId", &Q::quesId},       {"typeId", &Q::typeId},
    {"bookId", &Q::bookId},       {"baseQuesTypeId", &Q::baseQuesTypeId},
    {"chapterId", &Q::chapterId}, {"displayType", &Q::displayType},
    {"ismedia", &Q::ismedia},     {"status", &Q::status},
    {"startNum", &Q::startNum},   {"endNum", &Q::endNum},
    {"downTimes", &Q::downTimes}, {"printTimes", &Q::printTimes},
    {"dPaperId", &Q::dPaperId},
};

// Both an absent key and an explicit JSON null give a null value, so "book": null counts as
// missing. kNull is static so the returned reference outlives the call.
const Json::Value& MemberOrNull(const Json::Value& object, const char* key) {
    static const Json::Value kNull;
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : kNull;
}

}  // namespace

ZnjfReplyStatus ParseZnjfHistory(const std::string& reply, std::vector<ZnjfBookRecord>& books) {
    // Cleared before anything else, so every failure returns with no books.
    books.clear();
    Json::Value root;
    if (!mirel::ParseJson(reply, root)) {
        return ZnjfReplyStatus::kNotJson;
    }
    if (!root.isArray()) {
        return ZnjfReplyStatus::kWrongShape;
    }
    // Order is kept and non-objects are skipped: [1, {"bookId": 5}] gives one book, and [] gives
    // kParsed with none.
    for (const Json::Value& element : root) {
        if (element.isObject()) {
            books.push_back(ReadRecord(element, kBookTexts, kBookInts));
        }
    }
    return ZnjfReplyStatus::kParsed;
}

ZnjfReplyStatus ParseZnjfSearchReply(const std::string& reply, ZnjfSearchResult& result) {
    Json::Value root;
    if (!mirel::ParseJson(reply, root)) {
        return ZnjfReplyStatus::kNotJson;
    }
    if (!root.isObject()) {
        return ZnjfReplyStatus::kWrongShape;
    }
    const Json::Value& book = MemberOrNull(root, "book");
    const Json::Value& question = MemberOrNull(root, "goodQues");
    const Json::Value& list = MemberOrNull(root, "goodQuesList");
    // Stays 0 (kZnjfBook) when "bookOrVidoe" is absent or null.
    int kind = 0;
    // Any present member of another type fails the whole reply before `result` is touched:
    // "goodQuesList": {} gives kWrongShape, as does a non-null "bookOrVidoe" that JsonMemberInt
    // cannot read as an int.
    if ((!book.isNull() && !book.isObject()) || (!question.isNull() && !question.isObject()) ||
        (!list.isNull() && !list.isArray()) ||
        (!MemberOrNull(root, "bookOrVidoe").isNull() &&
         !mirel::JsonMemberInt(root, "bookOrVidoe", kind))) {
        return ZnjfReplyStatus::kWrongShape;
    }
    // The reset makes carried records replace the old ones whole; without it the new questions
    // would be appended to the old list. A reply carrying none of the three keeps the old records.
    if (!book.isNull() || !question.isNull() || !list.isNull()) {
        result = ZnjfSearchResult();
    }
    result.kind = kind;
    result.bookMissing = book.isNull();
    if (!result.bookMissing) {
        result.book = ReadRecord(book, kSearchBookTexts, kSearchBookInts);
    }
    result.questionMissing = question.isNull();
    if (!result.questionMissing) {
        result.question = ReadRecord(question, kQuestionTexts, kQuestionInts);
    }
    result.listMissing = list.isNull();
    // A missing list is a null value and iterates nothing.
    for (const Json::Value& element : list) {
        if (element.isObject()) {
            result.questions.push_back(ReadRecord(element, kQuestionTexts, kQuestionInts));
        }
    }
    // Example: {"bookOrVidoe": 1} parses with found false, while {"book": {}} gives found true
    // with an empty book.
    result.found = !(result.bookMissing && result.questionMissing && result.listMissing);
    return ZnjfReplyStatus::kParsed;
}

// The code search's reply parsers and the page's small rules, as tables:
// replies of every shape the service (or anything posing as it) may send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json/tests/hostile_json.h"
#include "desk/pages/codesearch/code_search_page.h"
#include "desk/pages/codesearch/search_records.h"

namespace {

// Feeds two replies into the same result: kind 0 with a book object and a null question, then kind
// 2 with a null book, a question object and a list, so the second parse is seen to overwrite what
// the first left.
TEST(SearchReplyTest, ReadsEachKindOfResult) {
    ZnjfSearchResult r;
    ASSERT_EQ(ParseZnjfSearchReply(
                  R"({"bookOrVidoe":0,"book":{"bookId":501,"bookCode":"B1","bookName":"数学",)"
                  R"("newTitleNum":"12","subjectType":2,"mrYear":2026},"goodQues":null})",
                  r),
              ZnjfReplyStatus::kParsed);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.kind, 0);
    EXPECT_FALSE(r.bookMissing);
    EXPECT_TRUE(r.questionMissing);
    EXPECT_TRUE(r.listMissing) << "a missing member counts as null";
    EXPECT_EQ(r.book.bookId, 501);
    EXPECT_EQ(r.book.bookName, L"数学");
    EXPECT_EQ(r.book.newTitleNum, 12) << "a number sent as decimal text";
    EXPECT_EQ(r.book.mrYear, 2026);

    ASSERT_EQ(ParseZnjfSearchReply(
                  R"({"bookOrVidoe":2,"book":null,"goodQues":{"quesId":7,"mrYear":"2025",)"
                  R"("videoName":"讲解"},"goodQuesList":[{"quesId":8},5,{"quesId":9}]})",
                  r),
              ZnjfReplyStatus::kParsed);
    EXPECT_EQ(r.kind, 2);
    EXPECT_TRUE(r.bookMissing);
    EXPECT_EQ(r.book.bookName, L"") << "a reply with a result replaces the old one whole";
    EXPECT_EQ(r.question.quesId, 7);
    // The question's mrYear arrives as text and is kept as text, while the book's mrYear above is
    // read as an int.
    EXPECT_EQ(r.question.mrYear, L"2025");
    EXPECT_EQ(r.question.videoName, L"讲解");
    // Of the three list elements the bare 5 is dropped and order is kept, so index 1 holds quesId
    // 9.
    ASSERT_EQ(r.questions.size(), 2u) << "an element that is no object is left out";
    EXPECT_EQ(r.questions[1].quesId, 9);
}

// Replies that are no result: the old result stays, whatever arrived.
TEST(SearchReplyTest, DamagedRepliesLeaveTheLastResult) {
    struct Case {
        const char* reply;
        ZnjfReplyStatus status;
    };
    // Truncated JSON counts as not JSON; valid JSON whose top level is no object, whose kind is
    // text, fractional or past int, or whose book, goodQues or goodQuesList has the wrong
    // container type is the wrong shape.
    const Case cases[] = {
        {"", ZnjfReplyStatus::kNotJson},
        {"<html><body>502 Bad Gateway</body></html>", ZnjfReplyStatus::kNotJson},
        {R"({"bookOrVidoe":0,"book":{"bookId":1)", ZnjfReplyStatus::kNotJson},
        {"[1,2,3]", ZnjfReplyStatus::kWrongShape},
        {"\"text\"", ZnjfReplyStatus::kWrongShape},
        {"null", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":"zero","book":null})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":1.5,"book":null})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":99999999999,"book":null})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":0,"book":"not an object"})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":0,"book":[{"bookId":1}]})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":1,"goodQues":7})", ZnjfReplyStatus::kWrongShape},
        {R"({"bookOrVidoe":2,"goodQuesList":{"0":{}}})", ZnjfReplyStatus::kWrongShape},
    };
    // Each case starts from a fresh result seeded with found and an old bookCode, so any write by
    // a refused parse would show.
    for (const Case& c : cases) {
        ZnjfSearchResult r;
        r.kind = 0;
        r.found = true;
        r.book.bookCode = L"OLD";
        EXPECT_EQ(ParseZnjfSearchReply(c.reply, r), c.status) << c.reply;
        EXPECT_TRUE(r.found) << c.reply;
        EXPECT_EQ(r.book.bookCode, L"OLD") << c.reply;
    }
}

// Unlike a reply with a result, kind 3 with null members only clears found and raises the missing
// flags; the old book and the two old list entries survive.
TEST(SearchReplyTest, NothingFoundKeepsTheRecordsAndSetsTheFlags) {
    ZnjfSearchResult r;
    r.found = true;
    r.book.bookCode = L"OLD";
    r.questions.resize(2);
    ASSERT_EQ(ParseZnjfSearchReply(R"({"bookOrVidoe":3,"book":null,"goodQues":null})", r),
              ZnjfReplyStatus::kParsed);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.kind, 3);
    EXPECT_TRUE(r.bookMissing && r.questionMissing && r.listMissing);
    EXPECT_EQ(r.book.bookCode, L"OLD");
    EXPECT_EQ(r.questions.size(), 2u);
}

// Members of the wrong type read as 0 or empty, never throw.
TEST(SearchReplyTest, WronglyTypedMembersReadAsEmpty) {
    ZnjfSearchResult r;
    // This reply has no bookOrVidoe member at all and still parses, so a missing kind is no reason
    // to refuse.
    ASSERT_EQ(
        ParseZnjfSearchReply(R"({"book":{"bookId":"five","bookName":42,"newTitleNum":[1],)"
                             R"("subjectName":{"a":1},"gradeName":true,"grade":-3,"areaId":1e40}})",
                             r),
        ZnjfReplyStatus::kParsed);
    // Text that is not decimal ("five") reads as 0, while a number or a boolean in a text member
    // is written out as text ("42", "true").
    EXPECT_EQ(r.book.bookId, 0);
    EXPECT_EQ(r.book.bookName, L"42");
    EXPECT_EQ(r.book.newTitleNum, 0);
    EXPECT_EQ(r.book.subjectName, L"");
    EXPECT_EQ(r.book.gradeName, L"true");
    // A negative int is kept as sent; only 1e40, past int, falls to 0.
    EXPECT_EQ(r.book.grade, -3);
    EXPECT_EQ(r.book.areaId, 0);
}

// A number of another type or past int reads as 0, as a missing one does;
// a kind that is no number refuses the reply.
TEST(SearchReplyTest, HostileNumbersReadAsMissing) {
    // Each hostile value from the shared table is tried in four places: a book's bookId, a listed
    // question's quesId, the reply's kind, and a book inside a history reply.
    for (const mirel::test::HostileValue& hostile : mirel::test::HostileValues()) {
        SCOPED_TRACE(hostile.name);
        ZnjfSearchResult r;
        const std::string book = mirel::test::WithMember(R"({"bookId":1})", "bookId", hostile.json);
        ASSERT_EQ(ParseZnjfSearchReply(R"({"bookOrVidoe":0,"book":)" + book + "}", r),
                  ZnjfReplyStatus::kParsed);
        EXPECT_EQ(r.book.bookId, 0);
        const std::string question =
            mirel::test::WithMember(R"({"quesId":1})", "quesId", hostile.json);
        // A reply holding only goodQuesList still parses and fills the list.
        ASSERT_EQ(ParseZnjfSearchReply(R"({"goodQuesList":[)" + question + "]}", r),
                  ZnjfReplyStatus::kParsed);
        ASSERT_EQ(r.questions.size(), 1u);
        EXPECT_EQ(r.questions[0].quesId, 0);
        // Only a JSON null kind is taken as missing; every other hostile value in the kind refuses
        // the whole reply.
        EXPECT_EQ(ParseZnjfSearchReply(mirel::test::WithMember(R"({"bookOrVidoe":0,"book":null})",
                                                               "bookOrVidoe", hostile.json),
                                       r),
                  hostile.json == "null" ? ZnjfReplyStatus::kParsed : ZnjfReplyStatus::kWrongShape);
        // The history parser reads book members the same way, so the hostile bookId again becomes
        // 0.
        std::vector<ZnjfBookRecord> books;
        ASSERT_EQ(ParseZnjfHistory("[" + book + "]", books), ZnjfReplyStatus::kParsed);
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0].bookId, 0);
    }
}

TEST(HistoryReplyTest, ReadsTheBooksOfAnArrayOnly) {
    struct Case {
        const char* reply;
        ZnjfReplyStatus status;
        std::size_t books;
    };
    // An object top level is refused even when it holds an array of books; an array keeps only its
    // object elements, so [1,"x",null,{...}] gives one book.
    const Case cases[] = {
        {R"([{"bookId":1,"bookCode":"A&B/C","bookName":"英语"},{"bookId":2}])",
         ZnjfReplyStatus::kParsed, 2},
        {"[]", ZnjfReplyStatus::kParsed, 0},
        {R"([1,"x",null,{"bookId":3}])", ZnjfReplyStatus::kParsed, 1},
        {"", ZnjfReplyStatus::kNotJson, 0},
        {"<html>error</html>", ZnjfReplyStatus::kNotJson, 0},
        {R"({"book":[{"bookId":1}]})", ZnjfReplyStatus::kWrongShape, 0},
        {"17", ZnjfReplyStatus::kWrongShape, 0},
    };
    for (const Case& c : cases) {
        // The vector starts with four entries, so the expected count of 0 on refused replies shows
        // that history, unlike the search result, is emptied even when the reply is refused.
        std::vector<ZnjfBookRecord> books(4);
        EXPECT_EQ(ParseZnjfHistory(c.reply, books), c.status) << c.reply;
        EXPECT_EQ(books.size(), c.books) << c.reply;
    }
    std::vector<ZnjfBookRecord> books;
    // The bookCode's & and / come back unchanged and the name is decoded into wide text.
    ParseZnjfHistory(R"([{"bookId":1,"bookCode":"A&B/C","bookName":"英语"}])", books);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].bookCode, L"A&B/C");
    EXPECT_EQ(books[0].bookName, L"英语");
}

TEST(CodeSearchRulesTest, TextWidthSpacerAndChoice) {
    // Two digits measure 8 more than one digit, and one CJK character measures 7 more than one
    // digit.
    EXPECT_EQ(EstimateTextWidth(L"12"), 30u);
    EXPECT_EQ(EstimateTextWidth(L"0"), 22u);
    EXPECT_EQ(EstimateTextWidth(L"中"), 29u);
    // The spacer narrows by 58 or 59 per step, from 277 at n=1 down to 44 at n=5.
    const int spacers[] = {277, 219, 160, 102, 44};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ZnjfBlankWidth(n), spacers[n - 1]) << n;
    }

    // Both a single question (quesId 1) and a one-entry list (quesId 10) are present; choice 0
    // picks the list's first entry, and every other choice, out-of-range ones included, picks the
    // single question.
    ZnjfSearchResult r;
    r.questionMissing = false;
    r.question.quesId = 1;
    r.questions.resize(1);
    r.questions[0].quesId = 10;
    struct Case {
        int choice;
        int quesId;
    };
    // The second option with one list entry plays what the default would.
    for (const Case& c : {Case{0, 10}, Case{1, 1}, Case{2, 1}, Case{-1, 1}, Case{7, 1}}) {
        const ZnjfQuestionRecord* q = SelectZnjfQuestion(r, c.choice);
        ASSERT_TRUE(q) << c.choice;
        EXPECT_EQ(q->quesId, c.quesId) << c.choice;
    }
    // With the single question marked missing, choices that would pick it fall back to the list's
    // first entry.
    r.questionMissing = true;
    EXPECT_EQ(SelectZnjfQuestion(r, 2)->quesId, 10);
    EXPECT_EQ(SelectZnjfQuestion(r, 1)->quesId, 10);
    // With nothing left to play, the result is null rather than a record.
    r.questions.clear();
    EXPECT_EQ(SelectZnjfQuestion(r, 0), nullptr);
    EXPECT_EQ(SelectZnjfQuestion(r, 2), nullptr);
}

}  // namespace

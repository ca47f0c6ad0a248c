// The two answer requests against the local test service: each fixture's
// records, the explanations asked for only after answers that were JSON,
// the subject sent as one encoded value, and the desk that fetches off the
// UI thread, keeps only the question asked last and fills an open window
// when the records come after the click.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>

#include "desk/pages/answer/answer_desk.h"
#include "desk/pages/answer/answer_requests.h"
#include "platform/win/ui/message_loop.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

class AnswerFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
        ASSERT_TRUE(service_.Running());
    }

    size_t Asked(const char* path) { return service_.CountRequests(path); }

    mirel::test::TestHome home_;
    mirel::test::TestService service_;
};

TEST_F(AnswerFetchTest, EachReplyGivesItsRecordsAndABrokenAnswerListStopsThere) {
    const struct {
        int quesId;
        size_t answers;
        size_t sections;
        bool sectionsAsked;
    } kCases[] = {
        {101, 1, 2, true},   // normal
        {106, 2, 0, true},   // type 6 in two parts
        {201, 2, 1, true},   // wrongly typed members and elements
        {202, 0, 0, false},  // answers that are no JSON
        {203, 0, 0, false},  // an empty reply
        {204, 1, 0, true},   // explanations that are no JSON
        {205, 0, 1, true},   // answers that are no list
    };
    const std::atomic<bool> go{false};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.quesId);
        ASSERT_TRUE(service_.Reset());
        const ZnjfAnswerRecords records =
            mirel::FetchZnjfAnswerRecords(service_.BaseUrl(), c.quesId, L"02", go);
        EXPECT_EQ(records.answers.size(), c.answers);
        EXPECT_EQ(records.sections.size(), c.sections);
        EXPECT_EQ(Asked(mirel::kAnswerListPath), 1u);
        EXPECT_EQ(Asked(mirel::kAnswerSectionPath), c.sectionsAsked ? 1u : 0u);
    }
    // A failed request (an error status; no service at all) is an empty
    // answer list too.
    ASSERT_TRUE(service_.SetRule(
        "{\"path\": \"/service/snmr/newtitle/getAnswerDetail\", \"status\": 500, \"body\": "
        "\"[]\", \"times\": 1}"));
    EXPECT_TRUE(mirel::FetchZnjfAnswerRecords(service_.BaseUrl(), 101, L"02", go).answers.empty());
    const ZnjfAnswerRecords none =
        mirel::FetchZnjfAnswerRecords("http://127.0.0.1:9", 101, L"", go);
    EXPECT_TRUE(none.answers.empty() && none.sections.empty());
}

// The subject reaches the service as one value, whatever it holds.
TEST_F(AnswerFetchTest, TheSubjectIsOneEncodedValue) {
    EXPECT_EQ(mirel::AnswerQuery(101, L"语文&x=1 #"),
              "?quesId=101&subjectId=%E8%AF%AD%E6%96%87%26x%3D1%20%23");
    const std::atomic<bool> go{false};
    mirel::FetchZnjfAnswerRecords(service_.BaseUrl(), 101, L"02&quesId=666", go);
    EXPECT_EQ(
        Asked("/service/snmr/newtitle/getAnswerDetail?quesId=101&subjectId=02%26quesId%3D666"), 1u);
    EXPECT_EQ(Asked("/service/xt/answerDetail/getAnswerDetailShow?quesId=101&subjectId="
                    "02%26quesId%3D666"),
              1u);
}

// Records of a question asked before the last one never show, even when
// its reply is slow; the records are empty until the last one's arrive.
TEST_F(AnswerFetchTest, TheDeskKeepsOnlyTheQuestionAskedLast) {
    ZnjfAnswerDesk desk(service_.BaseUrl());
    ASSERT_TRUE(service_.SetRule(
        "{\"path\": \"/service/snmr/newtitle/getAnswerDetail\", \"delay\": 1.5, \"times\": 1, "
        "\"body\": \"[{\\\"quesId\\\": 1, \\\"answer\\\": \\\"OLD\\\", "
        "\\\"baseQuesTypeId\\\": 1}]\"}"));
    desk.getZNJFAnswerDetailVO(101, L"02");
    EXPECT_TRUE(win::PumpUntil([&] { return Asked(mirel::kAnswerListPath) == 1; }, 10000));
    desk.getZNJFAnswerDetailVO(106, L"02");
    EXPECT_FALSE(desk.Loaded());
    EXPECT_TRUE(desk.Records().answers.empty());
    ASSERT_TRUE(win::PumpUntil([&] { return desk.Loaded(); }, 20000));
    ASSERT_EQ(desk.Records().answers.size(), 2u);
    EXPECT_EQ(desk.Records().answers[0].quesId, 106);
    EXPECT_EQ(desk.LoadNumber(), 2);
    // Whatever else was still to come for the first question finds nothing.
    win::PumpMessages(300);
    EXPECT_EQ(desk.Records().answers[1].subAnswer, L"y=H<sub>2</sub>O");

    // The records of each new question replace the last one's, emptied
    // while it is fetched.
    desk.getZNJFAnswerDetailVO(202, L"02");
    EXPECT_TRUE(desk.Records().answers.empty());
    ASSERT_TRUE(win::PumpUntil([&] { return desk.Loaded(); }, 20000));
    EXPECT_TRUE(desk.Records().answers.empty());
    EXPECT_TRUE(desk.Records().sections.empty());
}

}  // namespace

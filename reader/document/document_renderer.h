#pragma once

#include <json/json.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json/json_reader.h"
#include "reader/document/document_limits.h"
#include "reader/document/question_entry.h"

namespace mirel::reader {

// The separator after a question's number and the label of its answer, as
// the page shows them (UTF-8).
inline constexpr char kSeparator[] = "、";
inline constexpr char kAnswerLabel[] = "正确答案：";
// Heading of the answer sheet: the label without its closing colon.
inline constexpr char kAnswerSheetHeading[] = "正确答案";

// Appends the HTML of one parsed document to a page. Texts of the document
// (titles, options, answers, explanations) are its own HTML and go into the
// page as they stand; the page must therefore be shown with scripts off.
//
// Answers are shown inside each question, or, hidden, collected in the entry
// list for the answer sheet. Every loop counts towards the limits; once they
// are passed, the renderer stops adding and Exhausted() tells the caller,
// which must then throw the page away.
class DocumentRenderer {
public:
    // Borrows the root's lists and the entry list for its lifetime. answersFlag 0
    // hides the answers, any other value shows them.
    DocumentRenderer(const Json::Value& root, QuestionEntryList& entries, int answersFlag,
                     const DocumentLimits& limits = {});
    ~DocumentRenderer();

    DocumentRenderer(const DocumentRenderer&) = delete;
    DocumentRenderer& operator=(const DocumentRenderer&) = delete;

    // The questions of one paper: paperIndex is its position in "paperList"
    // (its "title" heads every question), paperId its id. Index and id -1:
    // every question, without heading. Always true.
    bool RenderPaper(std::string& page, int paperIndex, int paperId);

    // The sub-questions of one question, and with answers shown the answers of
    // a material question's sub-questions. Always true.
    bool RenderSubQuestions(std::string& page, int quesId, int baseTypeId);

    // The explanations of one question. False, nothing appended, when the
    // document has no "answerList".
    bool RenderAnswerList(std::string& page, int quesId);

    // The collected answers under the heading; nothing when none were
    // collected.
    void RenderAnswerSheet(std::string& page, std::string_view heading);

    // The papers of the document in order, or every question followed, with
    // answers hidden, by the answer sheet: the whole body of the page.
    void RenderDocument(std::string& page);

    bool Exhausted() const { return exhausted_; }

private:
    // Positions in one of the lists, a run of an IdIndex.
    struct Positions {
        const std::size_t* first;
        const std::size_t* last;
        const std::size_t* begin() const { return first; }
        const std::size_t* end() const { return last; }
    };
    // Positions of a list's elements by the id they point to, in list order:
    // each question finds its own instead of walking every list.
    class IdIndex {
    public:
        IdIndex(const std::vector<const Json::Value*>& list, const char* key);
        Positions Of(int id) const;

    private:
        std::vector<int> ids_;  // ascending
        std::vector<std::size_t> positions_;
    };

    void RenderQuestion(std::string& page, std::size_t position, int paperIndex);
    // The answer lines "(number)、answer" of a material question's
    // sub-questions, each ended by lineEnd; false once the limits are passed.
    bool AppendSubAnswers(std::string& page, const std::vector<QuestionEntry>& children,
                          const char* lineEnd);
    bool Step(const std::string& page);

    QuestionEntryList& entries_;
    const bool answersShown_;
    const DocumentLimits limits_;
    JsonReader optionsReader_;

    std::vector<const Json::Value*> papers_;
    std::vector<const Json::Value*> questions_;
    std::vector<const Json::Value*> subQuestions_;
    std::vector<const Json::Value*> explanations_;
    bool hasAnswerList_ = false;
    IdIndex questionsOfPaper_;
    IdIndex subQuestionsOf_;
    IdIndex explanationsOf_;

    std::size_t steps_ = 0;
    bool exhausted_ = false;
};

}  // namespace mirel::reader

/*
 * Turns a parsed document into HTML appended to a page string. The constructor keeps pointers to
 * the document's four lists and builds an IdIndex for each child list. RenderDocument walks
 * papers, RenderPaper the questions of a paper, RenderQuestion one question and its sub-questions,
 * and RenderAnswerList one question's explanations; each finds its children by id instead of
 * scanning every list. Answers are either written in place or collected in the shared entry list
 * for RenderAnswerSheet. Every loop goes through Step, and its counter and exhausted flag are the
 * state all methods share: once a limit is passed, further output stops.
 */
#include "reader/document/document_renderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "reader/document/json_fields.h"

namespace mirel::reader {

namespace {

// Values of a question's "baseTypeId". With any other value, RenderQuestion writes no markup of
// its own but still draws the question's sub-questions.
enum BaseType {
    kChoice = 1,
    kChoiceMulti = 2,
    kFillIn = 3,
    kExplained = 4,
    kExplainedLong = 5,
    kMaterial = 6
};

// Values of a sub-question's "typeId". Types 0 and 2 draw options, 1 only the title, and 3
// nothing; every type still adds its entry to the list.
enum SubType { kSubWithOptions = 0, kSubTitleOnly = 1, kSubNoTitleWithOptions = 2, kSubHidden = 3 };

// Written in place of an explanation whose "content" is empty or only spaces.
constexpr char kNoExplanation[] = "暂无解析";

// The markup around the four options: before A's text (with "A."), between A
// and B, B and C, C and D, and after D.
using OptionLayout = std::array<const char*, 5>;

constexpr OptionLayout kRowFour = {"<div class = \"smallCategoryMain rowFour\">\n<p><span>A.",
                                   "</span><span>B.", "</span><span>C.", "</span><span>D.",
                                   "</span></p>\n</div>\n"};
constexpr OptionLayout kRowTwo = {"<div class = \"smallCategoryMain rowTwo\">\n<p><span>A.",
                                  "</span><span>B.", "</span></p>\n<p><span>C.", "</span><span>D.",
                                  "</span></p>\n</div>\n"};
constexpr OptionLayout kRowOne = {"<div class = \"smallCategoryMain rowOne\">\n<p>A.", "\n<p>B.",
                                  "</p>\n<p>C.", "</p>\n<p>D.", "</p>\n</div>\n"};
// Sub-questions only: one row of spans under the class of one option a row.
constexpr OptionLayout kSpansInRowOne = {"<div class = \"smallCategoryMain rowOne\">\n<p><span>A.",
                                         "</span><span>B.", "</span><span>C.", "</span><span>D.",
                                         "</span></p></div>\n"};

// The option layout of a "displayType": the same for questions and
// sub-questions, but for 0, which only sub-questions have.
// The markup around a shown answer: before the label, between the label and
// the answer, after the answer, after the explanations.
struct AnswerMarkup {
    const char* beforeLabel;
    const char* beforeAnswer;
    const char* afterAnswer;
    const char* afterExplanations;
};

constexpr AnswerMarkup kChoiceAnswer = {"<p class=\"resultRight\"><b><h4>", "</b>", "</h4></p>",
                                        ""};
// Fill-in and explained questions.
constexpr AnswerMarkup kWrittenAnswer = {"<div class = \"fillResult\">\n<h4>", "</h4>\n<p>", "</p>",
                                         "</div>"};

// displayType 1 gives four options a row, 2 two a row and 4 one a row. 0 gives spans, but only for
// sub-questions. For 3 or any other value the result is nullptr, so AppendOptions writes nothing
// and the options are left out.
const OptionLayout* LayoutOf(int displayType, bool subQuestion) {
    switch (displayType) {
        case 0:
            return subQuestion ? &kSpansInRowOne : nullptr;
        case 1:
            return &kRowFour;
        case 2:
            return &kRowTwo;
        case 4:
            return &kRowOne;
        default:
            return nullptr;
    }
}

void AppendOptions(std::string& page, const OptionLayout* layout, JsonReader& reader,
                   const Json::Value& owner, const char* key) {
    if (layout == nullptr) {
        return;
    }
    // Options that are not JSON text read as four empty texts.
    std::string scratch;
    // The options member holds JSON text inside a string. If it does not parse, options stays
    // null, Member finds no keys, and each AppendText adds an empty text, so all five pieces of
    // the layout are still written.
    Json::Value options;
    json::Parse(reader, json::TextView(owner, key, scratch), options);
    static const char* const kOptionKeys[4] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < 4; ++i) {
        page += (*layout)[i];
        json::AppendText(page, options, kOptionKeys[i]);
    }
    page += (*layout)[4];
}

}  // namespace

// Pairs each element's id with its position and sorts the pairs; an element without the key reads
// as id 0. Example: ids [7, 3, 7] give pairs (3,1), (7,0), (7,2), so ids_ becomes [3,7,7] and
// positions_ becomes [1,0,2].
DocumentRenderer::IdIndex::IdIndex(const std::vector<const Json::Value*>& list, const char* key) {
    std::vector<std::pair<int, std::size_t>> pairs(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        pairs[i] = {json::Int(*list[i], key), i};
    }
    // By id, and within an id by position: list order.
    std::sort(pairs.begin(), pairs.end());
    ids_.reserve(pairs.size());
    positions_.reserve(pairs.size());
    for (const auto& [id, position] : pairs) {
        ids_.push_back(id);
        positions_.push_back(position);
    }
}

// equal_range finds the run of the id in the sorted ids_, and the same offsets into positions_
// give its positions. With the example above, Of(7) yields 0 then 2, and an absent id gives an
// empty run.
DocumentRenderer::Positions DocumentRenderer::IdIndex::Of(int id) const {
    const auto [first, last] = std::equal_range(ids_.begin(), ids_.end(), id);
    const std::size_t* base = positions_.data();
    return {base + (first - ids_.begin()), base + (last - ids_.begin())};
}

// The lists are declared before the indexes, so they are filled before each IdIndex reads them.
// Every pointer points into root, which must outlive the renderer.
DocumentRenderer::DocumentRenderer(const Json::Value& root, QuestionEntryList& entries,
                                   int answersFlag, const DocumentLimits& limits)
    : entries_(entries),
      answersShown_(answersFlag != 0),
      limits_(limits),
      optionsReader_(json::MakeReader(limits)),
      papers_(json::Elements(root, "paperList")),
      questions_(json::Elements(root, "questionList")),
      subQuestions_(json::Elements(root, "subQuesList")),
      explanations_(json::Elements(root, "answerList")),
      hasAnswerList_(json::Member(root, "answerList").isArray()),
      questionsOfPaper_(questions_, "paperId"),
      subQuestionsOf_(subQuestions_, "parentId"),
      explanationsOf_(explanations_, "ques_id") {}

DocumentRenderer::~DocumentRenderer() = default;

// Counts one step and checks both bounds; the page size includes the bytes the entry list holds.
// Once exhausted, the flag stays set and no further step is counted. Example: with maxSteps 3,
// three calls pass and the fourth returns false.
bool DocumentRenderer::Step(const std::string& page) {
    if (!exhausted_) {
        ++steps_;
        exhausted_ =
            steps_ > limits_.maxSteps || page.size() + entries_.HeldBytes() > limits_.maxPageBytes;
    }
    return !exhausted_;
}

void DocumentRenderer::RenderDocument(std::string& page) {
    // With papers, questions come paper by paper in paper order. The answer sheet is written only
    // in the paperless branch below.
    if (!papers_.empty()) {
        for (std::size_t i = 0; i < papers_.size() && Step(page); ++i) {
            RenderPaper(page, static_cast<int>(i), json::Int(*papers_[i], "paperId"));
        }
        return;
    }
    // No papers: every question in list order, without headings.
    RenderPaper(page, -1, -1);
    if (!answersShown_) {
        RenderAnswerSheet(page, kAnswerSheetHeading);
    }
}

bool DocumentRenderer::RenderPaper(std::string& page, int paperIndex, int paperId) {
    if (paperId == -1) {
        for (std::size_t w = 0; w < questions_.size() && Step(page); ++w) {
            RenderQuestion(page, w, paperIndex);
        }
        return true;
    }
    // Only the questions whose paperId matches, in questionList order, each checked against the
    // bounds before it is drawn.
    for (std::size_t w : questionsOfPaper_.Of(paperId)) {
        if (!Step(page)) {
            break;
        }
        RenderQuestion(page, w, paperIndex);
    }
    return true;
}

void DocumentRenderer::RenderQuestion(std::string& page, std::size_t position, int paperIndex) {
    const Json::Value& question = *questions_[position];
    // Each question of a paper repeats the paper's title as its own heading. The size check keeps
    // an index past papers_ from being read.
    if (paperIndex >= 0) {
        page += "<h2>";
        if (static_cast<std::size_t>(paperIndex) < papers_.size()) {
            json::AppendText(page, *papers_[paperIndex], "title");
        }
        page += "</h2>";
    }
    // With answers shown, the list is emptied at each question, so it holds only what this
    // question's sub-questions add. RenderSubQuestions then reads it back for a material question.
    if (answersShown_ && !entries_.empty()) {
        entries_.Clear();
    }

    // Numbered by position in the whole questionList, not within the paper: the question at
    // position 4 is shown as "5".
    const std::string number = std::to_string(position + 1);
    const int type = json::Int(question, "baseTypeId");
    const int quesId = json::Int(question, "quesId");
    auto appendTitle = [&] {
        page += number;
        page += kSeparator;
        json::AppendText(page, question, "title");
    };
    // The answer with its explanations, or, hidden, the answer sheet's entry;
    // then the end of the question's division.
    auto appendAnswerBlock = [&](const AnswerMarkup& markup) {
        if (answersShown_) {
            page += markup.beforeLabel;
            page += kAnswerLabel;
            page += markup.beforeAnswer;
            json::AppendText(page, question, "answer");
            page += markup.afterAnswer;
            RenderAnswerList(page, quesId);
            page += markup.afterExplanations;
        } else {
            // A hidden answer goes to the entry list with the question's id and base type, page
            // number 0 and sub-type 0.
            entries_.AddQuestionEntry(json::Text(question, "answer"), quesId, 0, type, 0);
        }
        // Both branches close the question's division before its sub-questions, so those are drawn
        // after it, not inside it.
        page += "</div>";
    };

    switch (type) {
        case kChoice:
        case kChoiceMulti:
            page += "<div class = \"smallCategory\">\n<h4>";
            appendTitle();
            page += "</h4>\n";
            AppendOptions(page, LayoutOf(json::Int(question, "displayType"), false), optionsReader_,
                          question, "options");
            appendAnswerBlock(kChoiceAnswer);
            break;
        case kFillIn:
        case kExplained:
        case kExplainedLong:
            page += type == kFillIn ? "<div class = \"fillCategory\">\n<h3>"
                                    : "<div class=\"explainCategory\">\n<h3>";
            appendTitle();
            page += "</h3>\n";
            appendAnswerBlock(kWrittenAnswer);
            break;
        case kMaterial:
            // Only a material question leaves its division open. Its sub-questions are drawn
            // inside it, and it is closed after RenderSubQuestions.
            page += "<div class = \"stuffCategory\">\n<div class = \"titleBig\">";
            appendTitle();
            page += "\n</div>";
            break;
        default:
            break;
    }

    // Runs for every type, unknown ones included.
    RenderSubQuestions(page, quesId, type);
    if (type == kMaterial) {
        page += "</div>\n";
    }
}

bool DocumentRenderer::RenderSubQuestions(std::string& page, int quesId, int baseTypeId) {
    // Sub-questions of this question in subQuesList order. Each is numbered by its own "pageNum",
    // not by its position.
    for (std::size_t i : subQuestionsOf_.Of(quesId)) {
        if (!Step(page)) {
            return true;
        }
        const Json::Value& sub = *subQuestions_[i];
        const int typeId = json::Int(sub, "typeId");
        const int pageNum = json::Int(sub, "pageNum");
        // A hidden sub-question (type 3) writes no markup but still adds its entry below.
        if (typeId != kSubHidden) {
            page += typeId == kSubNoTitleWithOptions ? "<div class = \"smallCategory noTitle\" >\n"
                                                     : "<div class = \"smallCategory\" >\n";
            page += "<div class = \"titleSmall\">(";
            page += std::to_string(pageNum);
            page += ")";
            page += kSeparator;
            json::AppendText(page, sub, "subTitle");
            page += "\n</div>";
        }
        if (typeId == kSubWithOptions || typeId == kSubNoTitleWithOptions) {
            AppendOptions(page, LayoutOf(json::Int(sub, "displayType"), true), optionsReader_, sub,
                          "subOptions");
            page += "</div>";
        } else if (typeId != kSubHidden) {
            // Title only; other types end their division here too, so a later
            // question is not drawn inside it.
            page += "</div>\n";
        }
        // Added whether answers are shown or hidden. With answers shown, this is what the material
        // answer block below reads back.
        entries_.AddQuestionEntry(json::Text(sub, "subAnswer"), quesId, pageNum, baseTypeId,
                                  typeId);
    }

    // The sub-answers come from the children of the first entry in the list; the clear in
    // RenderQuestion leaves only this question's entries there. If the bounds are passed while
    // they are written, the block is left unfinished and Exhausted() reports it.
    if (answersShown_ && baseTypeId == kMaterial) {
        page += "<div class=\"fillResult\">\n<h4>";
        page += kAnswerLabel;
        page += "</h4>\n";
        if (!entries_.empty() &&
            !AppendSubAnswers(page, entries_.Entries().front().children, "</p>")) {
            return true;
        }
        RenderAnswerList(page, quesId);
        page += "</div>\n";
    }
    return true;
}

bool DocumentRenderer::AppendSubAnswers(std::string& page,
                                        const std::vector<QuestionEntry>& children,
                                        const char* lineEnd) {
    // Each child counts as one step; its number and answer come from the entry list.
    for (const QuestionEntry& child : children) {
        if (!Step(page)) {
            return false;
        }
        page += "<p>(";
        page += std::to_string(child.number);
        page += ")";
        page += kSeparator;
        page += child.answer;
        page += lineEnd;
    }
    return true;
}

bool DocumentRenderer::RenderAnswerList(std::string& page, int quesId) {
    // A document without an "answerList" array gives false; one with an empty array gives true but
    // writes nothing.
    if (!hasAnswerList_) {
        return false;
    }
    for (std::size_t i : explanationsOf_.Of(quesId)) {
        if (!Step(page)) {
            break;
        }
        const Json::Value& explanation = *explanations_[i];
        page += "<p><font face=\"微软雅黑\"><strong>[";
        json::AppendText(page, explanation, "title");
        page += "]</font></strong>";
        std::string scratch;
        const std::string_view content = json::TextView(explanation, "content", scratch);
        // Leading spaces are cut from the content: "  x" becomes "x", and "   " or "" becomes
        // kNoExplanation.
        const std::size_t start = content.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            page += kNoExplanation;
        } else {
            page += content.substr(start);
        }
        page += "</p>";
    }
    return true;
}

void DocumentRenderer::RenderAnswerSheet(std::string& page, std::string_view heading) {
    if (entries_.empty()) {
        return;
    }
    page += "<div class = 'result'><h4>";
    page += heading;
    page += "</h4>";
    // The sheet numbers entries 1, 2, 3 in list order, not by question number.
    std::size_t n = 0;
    for (const QuestionEntry& entry : entries_.Entries()) {
        if (!Step(page)) {
            return;
        }
        ++n;
        switch (entry.type) {
            // Entries of type 0 are written like choice answers.
            case 0:
            case kChoice:
            case kChoiceMulti:
                page += "<div class=\"resultList\">";
                page += std::to_string(n);
                page += kSeparator;
                page += entry.answer;
                page += "</div>";
                break;
            case kFillIn:
            case kExplained:
            case kExplainedLong:
                page += "<div class=\"resultList\">";
                page += std::to_string(n);
                page += kSeparator;
                page += "\n<p>";
                page += entry.answer;
                page += "</p></div>";
                break;
            case kMaterial:
                page += "<div class=\"resultList\">\n";
                page += std::to_string(n);
                page += kSeparator;
                // This return leaves the sheet unclosed; the class contract has the caller discard
                // a page once Exhausted() is true.
                if (!AppendSubAnswers(page, entry.children, "</p>\n")) {
                    return;
                }
                page += "</div>\n";
                break;
            default:
                break;
        }
        // Explanations follow every entry, including entries of types that write no line of their
        // own.
        RenderAnswerList(page, entry.key);
    }
    page += "</div>";
}

}  // namespace mirel::reader

#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirel::reader {

// One line of the answer sheet: the answer of a question, or a group holding
// the answers of a material question's sub-questions.
struct QuestionEntry {
    std::string answer;  // UTF-8, the document's own HTML
    int key = 0;         // "quesId" of the question the answer belongs to
    int number = 0;      // the sub-question's "pageNum" (children only)
    int type = 0;        // the question's "baseTypeId"; 6 for a group
    int subType = 0;     // the sub-question's "typeId" (children only)
    bool group = false;
    std::vector<QuestionEntry> children;
};

// The answer-sheet entries of the page being built, in rendering order. The
// browser client holds one and empties it after every page build.
class QuestionEntryList {
public:
    // Type 6 (a sub-question of a material question) adds a child to the
    // group of the key: the first entry with that key, which becomes a group,
    // or a new group at the end. Any other type adds an entry of its own.
    void AddQuestionEntry(std::string answer, int key, int number, int type, int subType);

    // Deletes every entry with its children.
    void Clear();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<QuestionEntry>& Entries() const { return entries_; }
    // Bytes the entries hold (their records and answers), so a page build
    // can bound its memory.
    std::size_t HeldBytes() const { return heldBytes_; }

private:
    std::vector<QuestionEntry> entries_;
    // Position of the first entry of each key: finding a group stays cheap
    // however many entries a document makes.
    std::unordered_map<int, std::size_t> firstOfKey_;
    std::size_t heldBytes_ = 0;
};

}  // namespace mirel::reader

/*
 * Keeps answer-sheet entries in rendering order, gathering type-6 answers as children of one group
 * entry per key, which firstOfKey_ finds by its position in entries_.
 */
#include "reader/document/question_entry.h"

#include <utility>

namespace mirel::reader {

namespace {
constexpr int kMaterialType = 6;
}

void QuestionEntryList::AddQuestionEntry(std::string answer, int key, int number, int type,
                                         int subType) {
    heldBytes_ += sizeof(QuestionEntry) + answer.size();
    if (type != kMaterialType) {
        QuestionEntry entry;
        entry.answer = std::move(answer);
        entry.key = key;
        entry.type = type;
        // emplace leaves an existing key alone, so the map keeps the first entry of a key; a later
        // type-6 answer turns that entry into the group and keeps its own answer.
        firstOfKey_.emplace(key, entries_.size());
        entries_.push_back(std::move(entry));
        return;
    }

    QuestionEntry child;
    child.answer = std::move(answer);
    child.number = number;
    child.subType = subType;

    auto found = firstOfKey_.find(key);
    if (found == firstOfKey_.end()) {
        QuestionEntry group;
        group.key = key;
        found = firstOfKey_.emplace(key, entries_.size()).first;
        entries_.push_back(std::move(group));
    }
    // The reference is taken after any push_back, since a push_back could move the vector's
    // elements.
    QuestionEntry& group = entries_[found->second];
    group.type = kMaterialType;
    group.group = true;
    group.children.push_back(std::move(child));
}

void QuestionEntryList::Clear() {
    entries_.clear();
    firstOfKey_.clear();
    heldBytes_ = 0;
}

}  // namespace mirel::reader

#pragma once

// The service's recommended teacher and school lists: a JSON array of
// objects whose members are read as texts. A reply of any other shape (not
// JSON, another root, an element that is no object, a member holding an
// object or an array) is refused whole, so a damaged reply shows an empty
// list rather than part of one.
//
// The elements are read one at a time, and only as many as the list shows:
// the rest of the reply is never read, so a reply of any length costs its
// text and one element, never a tree of the whole document.

#include <cstddef>
#include <string>
#include <vector>

#include "desk/pages/home/home_list_records.h"

// More items than a recommendation list holds are a damaged reply's: the
// first ones are shown, the rest are not read (each item is a hundred
// controls and a photo download).
inline constexpr std::size_t kMaxHomeListItems = 100;

// The first `keep` elements once they are whole and well formed; a reply
// that ends before them must be a whole array, unless it is `cut` (the job
// kept no more of it): then its elements that are whole before the cut are
// the list. `more`, when given, tells whether the reply went on past them.
// A leading byte-order mark is skipped.
bool ParseTeacherList(const std::string& reply, std::vector<RecommendedTeacher>& teachers,
                      std::size_t keep = kMaxHomeListItems, bool* more = nullptr, bool cut = false);
bool ParseSchoolList(const std::string& reply, std::vector<RecommendedSchool>& schools,
                     std::size_t keep = kMaxHomeListItems, bool* more = nullptr, bool cut = false);

// Follows a list reply as it arrives and tells when it holds all that its
// parse reads: the first `keep` elements and what comes after them, or the
// end of the array. The rest need not be fetched.
class HomeListExtent {
public:
    HomeListExtent() = default;
    explicit HomeListExtent(std::size_t keep) : keep_(keep) {}
    // Takes the next bytes of the reply; true once the text so far holds
    // all that is read.
    bool Feed(const char* bytes, std::size_t size);

private:
    std::size_t keep_ = kMaxHomeListItems;
    std::size_t ended_ = 0;  // elements followed by their comma
    int depth_ = 0;
    bool quoted_ = false;
    bool escaped_ = false;
    bool done_ = false;
};

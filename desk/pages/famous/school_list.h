#pragma once

// The famous-school lists as the service sends them, the texts and layout
// their tiles take from them, and the per-province cache of the last list
// that held schools.

#include <string>
#include <vector>

namespace famous {

struct MxhjSchoolSum {
    int school_id = 0;
    // The number of new papers, as the service wrote it.
    std::string school_sum;
};

struct MxhjSchoolRecord {
    int school_id = 0;
    std::string name;         // UTF-8
    std::string paper_count;  // "paperNum"
    std::string content;      // "content": the introduction
    std::string picture;      // "picPath": a path on the service
    std::string mid;          // "mid": not empty when the member follows it
    bool followed = false;
};

struct MxhjSchoolList {
    std::vector<MxhjSchoolSum> sums;
    std::vector<MxhjSchoolRecord> records;
};

// Reads a reply: a JSON object whose "listsum" holds {"schoolId",
// "schoolSum"} and whose "listpage" holds {"schoolId", "schoolName",
// "paperNum", "content", "picPath", "mid"}. A missing or non-array list
// counts as empty; an entry that is no object or has no integral
// "schoolId" is left out, as is a member of the wrong type (read as "").
// False, the list emptied, when the text is not a JSON object.
bool ParseMxhjSchoolList(const std::string& text, MxhjSchoolList& list);

// The "schoolSum" of the first sum of the school, else "0".
std::string GetSchoolSumText(const std::vector<MxhjSchoolSum>& sums, int school_id);

// The text with every "<p>" removed; other tags stay.
std::wstring StripParagraphTags(const std::wstring& text);

// Where the paper count and the "LabelMXHJLast" label go for a count of
// papers K (the paper count text read as an integer).
struct PaperCountLayout {
    enum Kind { kNone, kHidden, kPlaced } kind = kNone;
    // kPlaced: the count label's and the last label's width and place in
    // their parent (left, top); both are 30 high.
    int count_width = 0;
    int count_left = 0;
    int last_width = 0;
    int last_left = 0;
    int top = 0;
};
PaperCountLayout LayoutForPaperCount(const std::string& paper_count);

// The province cache: "<data>/Mirel/main/<file>". `file` is one of the
// area table's names, never a name from the service.
std::wstring AreaCachePath(const std::wstring& file);
// Keeps the reply as the province's last list (line ends as CR LF on
// disk); the file is replaced as one step. False when it cannot be written.
bool WriteAreaCache(const std::string& text, const std::wstring& file);
// The kept reply with CR LF read back as LF; empty when there is none.
std::string ReadAreaCache(const std::wstring& file);

}  // namespace famous

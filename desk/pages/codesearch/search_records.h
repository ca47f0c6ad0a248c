#pragma once

// The code-search page's records as the service sends them: the books of
// the member's search history and the reply of a code search (a book, one
// question with its video, a list of such questions), and the parsers that
// read them. Every member is read with its type checked, so a reply of any
// shape gives records or a clear failure, never an exception.

#include <string>
#include <vector>

// One book of the member's search history.
struct ZnjfBookRecord {
    int bookId = 0;
    std::wstring bookCode;
    std::wstring bookName;
    int grade = 0;
    std::wstring gradeName;
    std::wstring subjectId;
    std::wstring subjectName;
    std::wstring bookDis;
    std::wstring imgPath;
};

// The book a code stands for.
struct ZnjfSearchBook {
    int bookId = 0;
    int areaId = 0;
    int mrYear = 0;
    std::wstring bookCode;
    std::wstring bookName;
    int grade = 0;
    std::wstring subjectId;
    std::wstring bookDis;
    int status = 0;
    std::wstring imgPath;
    int createUser = 0;
    std::wstring createTime;
    int chapterSum = 0;
    int newTitleNum = 0;
    std::wstring subjectName;
    std::wstring gradeName;
    // 1 arts, 2 sciences, 3 combined arts, 4 combined sciences.
    int subjectType = 0;
};

// One question with its video.
struct ZnjfQuestionRecord {
    int quesId = 0;
    int typeId = 0;
    int bookId = 0;
    int baseQuesTypeId = 0;
    int chapterId = 0;
    std::wstring mrYear;
    std::wstring title;
    std::wstring options;
    int displayType = 0;
    std::wstring answerDetail;
    std::wstring answerUser;
    std::wstring answer;
    int ismedia = 0;
    std::wstring mediapath;
    int status = 0;
    std::wstring paperName;
    int startNum = 0;
    int endNum = 0;
    int downTimes = 0;
    int printTimes = 0;
    int dPaperId = 0;
    std::wstring mediacode;
    std::wstring subject;
    std::wstring subjectName;
    std::wstring bookCode;
    std::wstring videoName;
};

// What a code stands for.
enum ZnjfResultKind : int {
    kZnjfBook = 0,
    kZnjfVideo = 1,
    kZnjfQuestions = 2,
};

struct ZnjfSearchResult {
    int kind = kZnjfBook;
    ZnjfSearchBook book;
    ZnjfQuestionRecord question;
    std::vector<ZnjfQuestionRecord> questions;
    bool found = false;
    bool bookMissing = false;
    bool questionMissing = false;
    bool listMissing = false;
};

enum class ZnjfReplyStatus {
    kParsed,
    // Not JSON at all (an empty reply, an error page).
    kNotJson,
    // JSON of the wrong shape: a root or one of the reply's own members of
    // another type than the service sends.
    kWrongShape,
};

// The history reply, a JSON array of books, in order. Elements that are not
// objects are left out; a member of the wrong type reads as 0 or empty.
// kParsed with the books, or the failure (books emptied).
ZnjfReplyStatus ParseZnjfHistory(const std::string& reply, std::vector<ZnjfBookRecord>& books);

// The search reply. Only a parsed reply changes `result`: the records it
// carries replace the old ones whole (a reply with none of "book",
// "goodQues" and "goodQuesList" keeps the old records and only sets the
// kind and the flags, found false). A failure leaves `result` as it was.
ZnjfReplyStatus ParseZnjfSearchReply(const std::string& reply, ZnjfSearchResult& result);

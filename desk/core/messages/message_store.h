#pragma once

// The message store: the signed-in member's short notices, kept per member in
// XML files of one format (TinyXML). The message centre keeps every notice
// until the member clears them; the pop-up queue holds the notices the
// pop-up has not shown yet.
//
//   <?xml version="1.0" encoding="gb2312" ?>
//   <AllUser>
//     <UserInfo ShowUserId="1024">
//       <MessageInfo ShowTime="2024-03-05" ShowInfo="语文试卷(paper.mr)">
//         <OhterMessageInfo ShowInfo="  下载失败，请重新下载！" color="0000FF" />
//       </MessageInfo>
//     </UserInfo>
//   </AllUser>
//
// The declaration says "gb2312" but every value is UTF-8: the files of
// earlier versions are so, and nothing transcodes by the label. Notices of a
// member are in document order, oldest first; members are matched by their
// id without regard to ASCII case, the first "UserInfo" of an id counting.
//
// Paths are UTF-8. Every change rewrites the file in one step (a new file
// renamed over the old one). A file that is not a store (not XML, too large
// or too deep, not a plain file, a link) is moved aside to "<file>.broken"
// (numbered when taken) with a line in the "MirelDesk" log and the store
// starts afresh, so one bad file never silently stops the notices.

#include <string>
#include <vector>

// Notice types: a failed upload or download gets a red line after its text.
inline constexpr int kPlainNotice = 0;
inline constexpr int kUploadFailedNotice = 1;
inline constexpr int kDownloadFailedNotice = 2;

// An extra coloured line of a notice: its text and its colour as six
// hexadecimal digits of a COLORREF ("0000FF" is red).
struct NoticeLine {
    std::string text;
    std::string color;
};

struct StoredNotice {
    std::string date;  // "YYYY-MM-DD"
    std::string text;
    std::vector<NoticeLine> lines;
};

// The store files, in the "Temp" folder of the per-user data folder.
std::wstring MessageStoreFolder();
std::string MessageCentreFilePath();  // "ShowMessageInfo.xml"
std::string PopUpQueueFilePath();     // "ProupNoExpiredMessageInfo.xml"
std::string LegacyMessageIniPath();   // "ShowMessageInfo.ini" of older versions
// True for the path of one of the store files above (as common/xmlstore
// names a store in its notices).
bool IsMessageStoreFile(const std::wstring& path);

// Appends a notice for the member (with the red line of types 1 and 2),
// creating the file and its folder when missing. False, with the file
// unchanged, when it cannot be read or written.
bool AddMessageToStore(const std::string& path, const std::string& user, int type,
                       const std::string& date, const std::string& text);

// The member's notices, oldest first; none when the file is missing, was
// moved aside or has nothing of the member's. False when the file exists
// but cannot be read. The file is never written.
bool ReadUserNotices(const std::string& path, const std::string& user,
                     std::vector<StoredNotice>* notices);

// True when the member has at least one notice in the file.
bool HasUserNotices(const std::string& path, const std::string& user);

// Takes the member's newest notice out of the file into *notice. False, with
// the file unchanged, when the member has none.
bool TakeNewestNotice(const std::string& path, const std::string& user, StoredNotice* notice);

// Removes every "UserInfo" of the member; other members' notices stay.
// False when the file could not be read or written.
bool RemoveUserNotices(const std::string& path, const std::string& user);

// Converts the older versions' INI file into the message-centre file: each
// entry under the member it names (an entry without one under
// `current_user`), as a plain notice, in the file's order. The INI file is
// deleted once the XML file holding them is saved, and kept otherwise.
// Nothing to do without an INI file. False when the conversion failed.
bool MigrateShowMessageIni(const std::string& ini_path, const std::string& xml_path,
                           const std::string& current_user);

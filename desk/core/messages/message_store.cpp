/*
 * Gives the paths of the two store files under the per-user data folder, and the member-level
 * operations on them. Each operation opens the file into a fresh TinyXML document through
 * OpenStore, which reports a missing or moved-aside file as kNone. It then works on the element
 * tree with the message_store helpers and writes back through SaveStore only when something
 * changed. No document is kept between calls, so every call reads the file afresh.
 */
#include "desk/core/messages/message_store.h"

#include "common/sysutil/app_folders.h"
#include "desk/core/messages/store_document.h"
#include "desk/core/messages/store_files.h"
#include "platform/win/files.h"

using message_store::AllUserOf;
using message_store::FindUser;

namespace {

using message_store::Opened;
using message_store::OpenStore;

// Joins the wide folder and file name, then converts the result to the UTF-8 path form that the
// store functions take.
std::string InStoreFolder(const wchar_t* name) {
    return win::ToSystemPath(MessageStoreFolder() + L"/" + name);
}

}  // namespace

std::wstring MessageStoreFolder() {
    // The data folder is set up on first use, so the paths can be asked for before anything else
    // has initialised it.
    if (GetAppDataDir().empty()) {
        InitAppDataDir();
    }
    return GetAppDataDir() + L"/Temp";
}

std::string MessageCentreFilePath() {
    return InStoreFolder(L"ShowMessageInfo.xml");
}

std::string PopUpQueueFilePath() {
    return InStoreFolder(L"ProupNoExpiredMessageInfo.xml");
}

std::string LegacyMessageIniPath() {
    return InStoreFolder(L"ShowMessageInfo.ini");
}

// Compares wide paths exactly, as converted back from the UTF-8 paths; the legacy INI path does
// not count as a store file.
bool IsMessageStoreFile(const std::wstring& path) {
    return path == win::FromSystemPath(MessageCentreFilePath()) ||
           path == win::FromSystemPath(PopUpQueueFilePath());
}

bool AddMessageToStore(const std::string& path, const std::string& user, int type,
                       const std::string& date, const std::string& text) {
    TiXmlDocument doc;
    // A missing or moved-aside file starts a new document with the declaration and an empty root;
    // an unreadable file is left as it is and nothing is written.
    switch (OpenStore(path, &doc)) {
        case Opened::kUnreadable:
            return false;
        case Opened::kNone:
            message_store::NewStore(&doc);
            break;
        case Opened::kRead:
            break;
    }
    // create is true, so a file whose root is some other element gains an "AllUser" after that
    // root instead of losing the notice.
    message_store::AppendNotice(AllUserOf(&doc, true), user, type, date, text);
    return message_store::SaveStore(path, doc);
}

bool ReadUserNotices(const std::string& path, const std::string& user,
                     std::vector<StoredNotice>* notices) {
    // Cleared first, so on every return the vector holds only what this call read.
    notices->clear();
    TiXmlDocument doc;
    const Opened opened = OpenStore(path, &doc);
    // kNone counts as success with no notices; only kUnreadable reports false.
    if (opened != Opened::kRead) {
        return opened == Opened::kNone;
    }
    if (const TiXmlElement* info = FindUser(AllUserOf(&doc, false), user)) {
        *notices = message_store::ReadNotices(*info);
    }
    return true;
}

bool HasUserNotices(const std::string& path, const std::string& user) {
    TiXmlDocument doc;
    // An unreadable file also reports false, the same as a member without notices.
    if (OpenStore(path, &doc) != Opened::kRead) {
        return false;
    }
    const TiXmlElement* info = FindUser(AllUserOf(&doc, false), user);
    return info && info->FirstChildElement("MessageInfo");
}

bool TakeNewestNotice(const std::string& path, const std::string& user, StoredNotice* notice) {
    TiXmlDocument doc;
    if (OpenStore(path, &doc) != Opened::kRead) {
        return false;
    }
    TiXmlElement* info = FindUser(AllUserOf(&doc, false), user);
    TiXmlNode* newest = nullptr;
    // Walks to the last "MessageInfo": notices are appended, so the last one in document order is
    // the newest.
    for (TiXmlElement* message = info ? info->FirstChildElement("MessageInfo") : nullptr; message;
         message = message->NextSiblingElement("MessageInfo")) {
        newest = message;
    }
    if (!newest) {
        return false;
    }
    *notice = message_store::ReadNotice(*newest->ToElement());
    info->RemoveChild(newest);
    // A notice that stays in the file because it cannot be written comes
    // again; losing it would be worse.
    message_store::SaveStore(path, doc);
    return true;
}

bool RemoveUserNotices(const std::string& path, const std::string& user) {
    TiXmlDocument doc;
    switch (OpenStore(path, &doc)) {
        case Opened::kUnreadable:
            return false;
        case Opened::kNone:
            return true;
        case Opened::kRead:
            break;
    }
    TiXmlElement* all = AllUserOf(&doc, false);
    bool removed = false;
    // FindUser returns only the first match, so the loop repeats until every "UserInfo" of the id
    // is gone.
    while (TiXmlElement* info = FindUser(all, user)) {
        all->RemoveChild(info);
        removed = true;
    }
    // When nothing was removed the file is not rewritten and the call still succeeds.
    return !removed || message_store::SaveStore(path, doc);
}

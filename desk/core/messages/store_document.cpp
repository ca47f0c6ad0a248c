/*
 * Builds and reads the XML tree of a store: the "AllUser" root, one "UserInfo" per member, and
 * each member's "MessageInfo" notices with their "OhterMessageInfo" lines. The find, append and
 * read helpers take the root from AllUserOf, which creates it only when asked, so reads never
 * change the document. ParseStore refuses oversized bytes before parsing. DropOldestNotices ranks
 * every notice of every member by date and document order and hands that ranking to xml_store for
 * trimming.
 */
#include "desk/core/messages/store_document.h"

#include <strings.h>

#include <algorithm>
#include <tuple>

#include "common/xmlstore/store_xml.h"

namespace message_store {

namespace {

// The coloured line of a failed upload or download.
struct TypeLine {
    int type;
    const char* text;
};
// Only the types listed here get an extra line; any other type, such as 0 or 7, gets none.
constexpr TypeLine kTypeLines[] = {
    {kUploadFailedNotice, "  上传失败！"},
    {kDownloadFailedNotice, "  下载失败，请重新下载！"},
};
constexpr char kLineColor[] = "0000FF";

// Ids compare as bytes without regard to ASCII case; a missing id is empty.
bool SameUser(const char* id, const std::string& user) {
    // A missing id compares as "", so a "UserInfo" without "ShowUserId" matches the empty user.
    return strcasecmp(id ? id : "", user.c_str()) == 0;
}

std::string Attribute(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    // Missing attributes read as empty strings, so a notice without "ShowTime" or "ShowInfo" still
    // reads.
    return value ? value : "";
}

TiXmlElement* NewMessageInfo(int type, const std::string& date, const std::string& text) {
    // Ownership passes to the parent through LinkEndChild, and TinyXML deletes linked children
    // with the document.
    auto* message = new TiXmlElement("MessageInfo");
    message->SetAttribute("ShowTime", date);
    message->SetAttribute("ShowInfo", text);
    for (const TypeLine& line : kTypeLines) {
        if (line.type != type) {
            continue;
        }
        auto* other = new TiXmlElement("OhterMessageInfo");
        other->SetAttribute("ShowInfo", line.text);
        other->SetAttribute("color", kLineColor);
        message->LinkEndChild(other);
    }
    return message;
}

// Every notice of the store, oldest first.
std::vector<TiXmlElement*> NoticesOldestFirst(TiXmlDocument* doc) {
    // Each entry holds its date, its index in collection order and the element. The index is
    // unique, so sorting never reaches the pointer, and equal dates keep document order.
    std::vector<std::tuple<std::string, std::size_t, TiXmlElement*>> dated;
    TiXmlElement* all = AllUserOf(doc, false);
    for (TiXmlElement* info = all ? all->FirstChildElement("UserInfo") : nullptr; info;
         info = info->NextSiblingElement("UserInfo")) {
        for (TiXmlElement* message = info->FirstChildElement("MessageInfo"); message;
             message = message->NextSiblingElement("MessageInfo")) {
            // dated.size() before the push is the running index 0, 1, 2, and so on.
            dated.emplace_back(Attribute(*message, "ShowTime"), dated.size(), message);
        }
    }
    // Dates compare as strings, which for "YYYY-MM-DD" is date order; a missing date is "" and
    // sorts first. Example: ("2024-01-02", 0) and ("2023-06-01", 1) sort with the second entry
    // first.
    std::sort(dated.begin(), dated.end());
    std::vector<TiXmlElement*> notices;
    notices.reserve(dated.size());
    for (const auto& notice : dated) {
        notices.push_back(std::get<2>(notice));
    }
    return notices;
}

}  // namespace

std::size_t DropOldestNotices(TiXmlDocument* doc, std::size_t max_bytes) {
    const std::size_t size = xml_store::PrintedSize(*doc);
    // Under the limit nothing is ranked or removed.
    if (size <= max_bytes) {
        return 0;
    }
    return xml_store::DropOldest(doc, NoticesOldestFirst(doc), size, max_bytes);
}

bool ParseStore(const std::string& bytes, TiXmlDocument* doc) {
    // kMaxStoreBytes is 8u << 20, which is 8,388,608 bytes. Larger input is refused before any
    // parsing and leaves an empty document.
    if (bytes.size() > kMaxStoreBytes) {
        doc->Clear();
        return false;
    }
    return xml_store::ParseStoreXml(bytes, TIXML_ENCODING_UNKNOWN, doc) ==
           xml_store::XmlParse::kParsed;
}

void NewStore(TiXmlDocument* doc) {
    doc->Clear();
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
    doc->LinkEndChild(new TiXmlElement("AllUser"));
}

std::string PrintStore(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

TiXmlElement* AllUserOf(TiXmlDocument* doc, bool create) {
    TiXmlElement* all = doc->FirstChildElement("AllUser");
    // Only writers ask to create; the new root follows any other root element already in the
    // document.
    if (!all && create) {
        all = new TiXmlElement("AllUser");
        doc->LinkEndChild(all);
    }
    return all;
}

TiXmlElement* FindUser(TiXmlElement* all_user, const std::string& user) {
    if (!all_user) {
        return nullptr;
    }
    for (TiXmlElement* info = all_user->FirstChildElement("UserInfo"); info;
         info = info->NextSiblingElement("UserInfo")) {
        if (SameUser(info->Attribute("ShowUserId"), user)) {
            return info;
        }
    }
    return nullptr;
}

void AppendNotice(TiXmlElement* all_user, const std::string& user, int type,
                  const std::string& date, const std::string& text) {
    // The notice goes to the first "UserInfo" of the id; a member without one gets a new
    // "UserInfo" at the end of the root.
    TiXmlElement* info = FindUser(all_user, user);
    if (!info) {
        info = new TiXmlElement("UserInfo");
        info->SetAttribute("ShowUserId", user);
        all_user->LinkEndChild(info);
    }
    // Appended last, which keeps each member's notices oldest first.
    info->LinkEndChild(NewMessageInfo(type, date, text));
}

StoredNotice ReadNotice(const TiXmlElement& message_info) {
    StoredNotice notice;
    notice.date = Attribute(message_info, "ShowTime");
    notice.text = Attribute(message_info, "ShowInfo");
    // Lines keep their file order; a line without a colour reads it as "".
    for (const TiXmlElement* other = message_info.FirstChildElement("OhterMessageInfo"); other;
         other = other->NextSiblingElement("OhterMessageInfo")) {
        notice.lines.push_back(
            NoticeLine{Attribute(*other, "ShowInfo"), Attribute(*other, "color")});
    }
    return notice;
}

std::vector<StoredNotice> ReadNotices(const TiXmlElement& user_info) {
    std::vector<StoredNotice> notices;
    for (const TiXmlElement* message = user_info.FirstChildElement("MessageInfo"); message;
         message = message->NextSiblingElement("MessageInfo")) {
        notices.push_back(ReadNotice(*message));
    }
    return notices;
}

}  // namespace message_store

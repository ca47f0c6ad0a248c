#include "desk/pages/famous/region_store.h"

#include <cstdlib>

#include "common/logger/logger.h"
#include "common/sysutil/app_folders.h"
#include "common/sysutil/text_conversion.h"
#include "common/xmlstore/store_xml.h"
#include "common/xmlstore/xml_store.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace famous {

namespace {

constexpr wchar_t kRoot[] = L"名校好卷信息";
constexpr wchar_t kChild[] = L"地区信息";
constexpr wchar_t kMemberAttribute[] = L"用户ID";
constexpr wchar_t kAreaAttribute[] = L"地区ID";
constexpr char kSignedOut[] = "0";

// The store holds one element; anything much larger is not ours. Its names
// are in GBK, as the store has always been, so TinyXML reads it byte by byte.
constexpr xml_store::StoreKind kStore = {L"region store", L"名校好卷地区记录", 16 * 1024,
                                         TIXML_ENCODING_LEGACY};

std::string Gbk(const wchar_t* name) {
    return WideToAnsiString(name);
}

// The root's first child element, or null.
TiXmlElement* FirstChild(TiXmlDocument& doc) {
    TiXmlElement* root = doc.RootElement();
    if (!root || Gbk(kRoot) != root->Value()) {
        return nullptr;
    }
    return root->FirstChildElement();
}

// The store's document, whose root has a first child. A file that is no
// such store is moved aside (the user is told) so that a fresh one starts.
bool LoadStore(const std::wstring& path, TiXmlDocument& doc) {
    if (xml_store::OpenStore(path, kStore, &doc) != xml_store::Opened::kRead) {
        return false;
    }
    if (!FirstChild(doc)) {
        doc.Clear();
        xml_store::SetStoreAside(path, kStore, L"has no region record");
        return false;
    }
    return true;
}

std::string Attribute(const TiXmlElement& element, const wchar_t* name) {
    const char* value = element.Attribute(Gbk(name).c_str());
    return value ? value : "";
}

void SetPair(TiXmlElement& element, const std::string& member_id, const std::string& area_id) {
    element.SetAttribute(Gbk(kMemberAttribute).c_str(), member_id.c_str());
    element.SetAttribute(Gbk(kAreaAttribute).c_str(), area_id.c_str());
}

bool SaveStore(const TiXmlDocument& doc, const std::wstring& path) {
    if (path == RegionStorePath() && !PrepareSettingsFolder()) {
        return false;
    }
    return xml_store::WriteStore(path, kStore, doc);
}

// A store of the record alone.
void NewStore(TiXmlDocument& doc, const std::string& member_id, const std::string& area_id) {
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
    auto* root = new TiXmlElement(Gbk(kRoot).c_str());
    doc.LinkEndChild(root);
    auto* child = new TiXmlElement(Gbk(kChild).c_str());
    root->LinkEndChild(child);
    SetPair(*child, member_id, area_id);
}

// Writes the store read into `doc` with the member's record set, and
// whatever else the file held with it while that prints within the size the
// store is read at. A file read within it can print past it (a value of
// control characters prints six times its size): its bytes are then copied
// aside first (the user told where) and the record makes a store of its
// own, so neither is lost. A record too large even alone is refused, the
// file keeping what it had.
bool SaveRecord(TiXmlDocument& doc, const std::wstring& path, const std::string& member_id,
                const std::string& area_id) {
    SetPair(*FirstChild(doc), member_id, area_id);
    if (xml_store::PrintedSize(doc, kStore.encoding) <= kStore.max_bytes) {
        return SaveStore(doc, path);
    }
    TiXmlDocument alone;
    NewStore(alone, member_id, area_id);
    if (xml_store::PrintedSize(alone, kStore.encoding) > kStore.max_bytes) {
        return SaveStore(alone, path);
    }
    return xml_store::CopyStoreAside(path, kStore) && SaveStore(alone, path);
}

}  // namespace

std::wstring RegionStorePath() {
    return win::GetUserConfigFolder() + L"/Mirel/MXHJUserInformation.xml";
}

bool LoadUserRegion(const std::wstring& path, std::string& member_id, std::string& area_id) {
    TiXmlDocument doc;
    if (!LoadStore(path, doc)) {
        return false;
    }
    const TiXmlElement* child = FirstChild(doc);
    member_id = Attribute(*child, kMemberAttribute);
    area_id = Attribute(*child, kAreaAttribute);
    return true;
}

bool IsStoredRegionUser(const std::wstring& path, const std::string& member_id) {
    std::string stored;
    std::string area;
    return LoadUserRegion(path, stored, area) && stored == member_id;
}

bool CreateRegionStore(const std::wstring& path, const std::string& member_id,
                       const std::string& area_id) {
    TiXmlDocument doc;
    NewStore(doc, member_id, area_id);
    return SaveStore(doc, path);
}

bool UpdateRegionStore(const std::wstring& path, const std::string& member_id,
                       const std::string& area_id) {
    TiXmlDocument doc;
    return LoadStore(path, doc) && SaveRecord(doc, path, member_id, area_id);
}

bool SaveUserRegion(const std::string& member_id, const std::string& area_id,
                    const std::wstring& path) {
    TiXmlDocument doc;
    if (!LoadStore(path, doc)) {
        // Missing, or no store and now moved aside: a fresh one takes the
        // choice. A file that cannot be read stays as it is.
        return !win::PathFileExists(path) && CreateRegionStore(path, member_id, area_id);
    }
    const std::string stored = Attribute(*FirstChild(doc), kMemberAttribute);
    if (member_id == kSignedOut && !stored.empty() && stored != kSignedOut) {
        return false;
    }
    return SaveRecord(doc, path, member_id, area_id);
}

bool XmlRegionStore::IsStoredRegionUser(const std::string& member_id) {
    return famous::IsStoredRegionUser(path_, member_id);
}

bool XmlRegionStore::LoadUserRegion(std::string& member_id, std::string& area_id) {
    return famous::LoadUserRegion(path_, member_id, area_id);
}

void XmlRegionStore::SaveUserRegion(const std::string& member_id, const std::string& area_id) {
    if (!famous::SaveUserRegion(member_id, area_id, path_)) {
        LogInfo(GetLogger(L"MirelDesk"), L"region store not written for member %s",
                Utf8ToWide(member_id).c_str());
    }
}

namespace {

// The area id of the store's text; false for a text that is no whole
// number.
bool ReadAreaId(const std::string& text, int& area) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF) {
        return false;
    }
    area = static_cast<int>(value);
    return true;
}

}  // namespace

MemberRegions::MemberRegions(Session& session, RegionStore& store)
    : session_(session), store_(store) {
    // The member's stored region completes the session's state: the views
    // and the sections that hear the sign-in after it read it in force.
    sign_in_watch_ = session_.Listen(SessionStage::kStateOwners, [this](SessionChange change) {
        if (change == SessionChange::kSignedIn) {
            ApplyUserRegion(session_.MemberId(), session_.HomeAreaId());
        }
    });
}

void MemberRegions::ApplyUserRegion(int member_id, int province) {
    const std::string mid_text = std::to_string(member_id);
    const std::string province_text = std::to_string(province);
    std::string stored_mid;
    std::string stored_area;
    if (!store_.IsStoredRegionUser(mid_text) || !store_.LoadUserRegion(stored_mid, stored_area)) {
        store_.SaveUserRegion(mid_text, province_text);
        return;
    }
    int area = 0;
    if (ReadAreaId(stored_area, area)) {
        session_.ChooseArea(area);
    } else {
        LogWarn(GetLogger(L"MirelDesk"), L"the stored region \"%ls\" is no area id; kept %d",
                Utf8ToWide(stored_area).c_str(), session_.MxhjAreaId());
    }
    if (stored_area != province_text) {
        store_.SaveUserRegion(mid_text, province_text);
    }
}

}  // namespace famous

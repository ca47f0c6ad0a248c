#include "desk/pages/famous/region_store.h"

#include <tinyxml.h>

#include "desk/app/logger/logger.h"
#include "desk/app/sysutil/app_folders.h"
#include "desk/app/sysutil/text_conversion.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace famous {

namespace {

// The store holds one element; anything much larger is not ours, and a
// small cap also bounds how deep TinyXML's recursive parser can go.
constexpr std::size_t kMaxStoreBytes = 16 * 1024;

constexpr wchar_t kRoot[] = L"名校好卷信息";
constexpr wchar_t kChild[] = L"地区信息";
constexpr wchar_t kMemberAttribute[] = L"用户ID";
constexpr wchar_t kAreaAttribute[] = L"地区ID";
constexpr char kSignedOut[] = "0";

// Names are stored in GBK, as the store has always been.
std::string Gbk(const wchar_t* name) {
    return WideToAnsiString(name);
}

bool LoadStore(const std::wstring& path, TiXmlDocument& doc) {
    std::string bytes;
    if (!win::ReadWholeFile(path, &bytes) || bytes.empty() || bytes.size() > kMaxStoreBytes ||
        bytes.find('\0') != std::string::npos) {
        return false;
    }
    doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !doc.Error();
}

// The root's first child element, or null.
TiXmlElement* FirstChild(TiXmlDocument& doc) {
    TiXmlElement* root = doc.RootElement();
    if (!root || Gbk(kRoot) != root->Value()) {
        return nullptr;
    }
    return root->FirstChildElement();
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
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return win::WriteFileAtomic(path, printer.Str());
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
    if (!child) {
        return false;
    }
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
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
    auto* root = new TiXmlElement(Gbk(kRoot).c_str());
    doc.LinkEndChild(root);
    auto* child = new TiXmlElement(Gbk(kChild).c_str());
    root->LinkEndChild(child);
    SetPair(*child, member_id, area_id);
    return SaveStore(doc, path);
}

bool UpdateRegionStore(const std::wstring& path, const std::string& member_id,
                       const std::string& area_id) {
    TiXmlDocument doc;
    if (!LoadStore(path, doc)) {
        return false;
    }
    TiXmlElement* child = FirstChild(doc);
    if (!child) {
        return false;
    }
    SetPair(*child, member_id, area_id);
    return SaveStore(doc, path);
}

bool SaveUserRegion(const std::string& member_id, const std::string& area_id,
                    const std::wstring& path) {
    if (!win::PathFileExists(path)) {
        return CreateRegionStore(path, member_id, area_id);
    }
    if (member_id == kSignedOut) {
        std::string stored;
        std::string area;
        if (LoadUserRegion(path, stored, area) && !stored.empty() && stored != kSignedOut) {
            return false;
        }
    }
    return UpdateRegionStore(path, member_id, area_id);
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

}  // namespace famous

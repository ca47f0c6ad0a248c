#pragma once

// The members' famous-school regions as the famous-school page asks them.
// desk/pages/famous implements it (XmlRegionStore).

#include <string>

// The famous-school region of each member (config/MXHJUserInformation.xml);
// start-up has it follow the session's sign-ins (famous::MemberRegions).
class RegionStore {
public:
    virtual ~RegionStore() = default;
    // True when the store holds the member of that id (decimal text).
    virtual bool IsStoredRegionUser(const std::string& member_id) = 0;
    // The stored member id and area id texts; false when nothing is stored.
    virtual bool LoadUserRegion(std::string& member_id, std::string& area_id) = 0;
    virtual void SaveUserRegion(const std::string& member_id, const std::string& area_id) = 0;
};

#pragma once

// The famous-school region of the last member who chose one, in
// "MXHJUserInformation.xml": an XML file in the GBK code page with the root
// "名校好卷信息" and one child "地区信息" carrying "用户ID" and "地区ID".
// Only the root's first child element is read or updated, whatever its
// name, as older files may name it otherwise. Every write replaces the file
// as one step, so a crash never leaves half a store. The file is read the
// way every store of the program is (common/xmlstore): bounded, never
// through a link or from a pipe; a file that is no store (nor has the root
// with a child) is moved aside and the user told, and a fresh one starts.

#include <string>

#include "desk/core/session/session.h"
#include "desk/shell/region_store_role.h"

namespace famous {

// The store of this user: "MXHJUserInformation.xml" in the user's
// configuration folder beside the settings ("<config>/Mirel/"); the program
// folder is shared by every user and may not be writable.
std::wstring RegionStorePath();

// The member id and area id texts of the first child (a missing attribute
// is ""). False when the file is missing, cannot be read or is no store
// (then moved aside).
bool LoadUserRegion(const std::wstring& path, std::string& member_id, std::string& area_id);
// True when the stored member id is exactly `member_id`.
bool IsStoredRegionUser(const std::wstring& path, const std::string& member_id);
// A new store holding the pair (replacing whatever file is there).
bool CreateRegionStore(const std::wstring& path, const std::string& member_id,
                       const std::string& area_id);
// Sets both attributes of the root's first child; false, nothing written,
// when the file does not load (one that is no store is moved aside).
bool UpdateRegionStore(const std::wstring& path, const std::string& member_id,
                       const std::string& area_id);
// Creates the store when the file is missing or was no store (moved aside),
// else updates it; a file that cannot be read is left alone. A choice
// made signed out (member "0") never replaces a member's record: false
// then, nothing written.
bool SaveUserRegion(const std::string& member_id, const std::string& area_id,
                    const std::wstring& path);

// The main window's RegionStore collaborator over the file at `path`.
class XmlRegionStore final : public RegionStore {
public:
    explicit XmlRegionStore(std::wstring path) : path_(std::move(path)) {}

    bool IsStoredRegionUser(const std::string& member_id) override;
    bool LoadUserRegion(std::string& member_id, std::string& area_id) override;
    void SaveUserRegion(const std::string& member_id, const std::string& area_id) override;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// The region of a member who signed in (`ApplyUserRegion`), whichever way
// they did: a region the store keeps for this member wins for the run
// (Session::ChooseArea), and the store takes the member's province for the
// next sign-in. Start-up makes it before the window, so the region is in
// force when the window and the other parts hear of the sign-in.
class MemberRegions {
public:
    // Both borrowed; they outlive this.
    MemberRegions(Session& session, RegionStore& store);
    MemberRegions(const MemberRegions&) = delete;
    MemberRegions& operator=(const MemberRegions&) = delete;

    void ApplyUserRegion(int member_id, int province);

private:
    Session& session_;
    RegionStore& store_;
    Session::Subscription sign_in_watch_;
};

}  // namespace famous

#pragma once

// The provinces as the famous-school page looks them up: their area ids
// (shared with the home lists and the region store), names, list cache files
// and the province chooser's buttons, all of the one province table
// (desk/core/user/provinces.h).

#include <string>

#include "desk/core/user/provinces.h"

namespace famous {

using Area = ::Province;

// The 34 provinces in the service's order.
const Area* AreasBegin();
const Area* AreasEnd();

// The province of the id; "北京" for any other id.
std::wstring GetAreaName(int area_id);
// The province's cache file name; "MXHJBeijing.txt" for any other id.
std::wstring GetAreaCacheFileName(int area_id);
// The id of the province name; -1 for a name outside the table.
int FindAreaId(const std::wstring& name);
// The province of a chooser button; null for any other control name.
const Area* FindAreaByButton(const std::wstring& button);

}  // namespace famous

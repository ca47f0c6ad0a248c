/*
 * Finds provinces by a linear scan of the shared province table, matching the id, the name or the
 * chooser's button name.
 */
#include "desk/pages/famous/area_table.h"

namespace famous {

namespace {

const Area* FindById(int area_id) {
    for (const Area* area = AreasBegin(); area != AreasEnd(); ++area) {
        if (area->id == area_id) {
            return area;
        }
    }
    return nullptr;
}

}  // namespace

const Area* AreasBegin() {
    return ProvincesBegin();
}

const Area* AreasEnd() {
    return ProvincesEnd();
}

std::wstring GetAreaName(int area_id) {
    const Area* area = FindById(area_id);
    // An unknown id falls back to the table's first entry, so the table must not be empty.
    return area ? area->name : AreasBegin()->name;
}

std::wstring GetAreaCacheFileName(int area_id) {
    const Area* area = FindById(area_id);
    return area ? area->cache_file : AreasBegin()->cache_file;
}

int FindAreaId(const std::wstring& name) {
    for (const Area* area = AreasBegin(); area != AreasEnd(); ++area) {
        if (name == area->name) {
            return area->id;
        }
    }
    // Unlike the id lookups, a name has no fallback: -1 makes OnProvinceChosen keep its current
    // area.
    return -1;
}

const Area* FindAreaByButton(const std::wstring& button) {
    for (const Area* area = AreasBegin(); area != AreasEnd(); ++area) {
        if (button == area->button) {
            return area;
        }
    }
    return nullptr;
}

}  // namespace famous

/*
 * Looks up the section table by kind, quickbar key or tab title, and builds the address a
 * section's tab opens from the service root, its start page and, where it is by level, the school
 * level.
 */
#include "desk/browser/section_table.h"

#include "desk/browser/web_client_addresses.h"

const Section& SectionOf(int kind) {
    // A kind outside 0 to 7, such as kPopupNone or a payment or video kind, gets the home section.
    return IsSectionKind(kind) ? kSections[kind] : kSections[kSectionSy];
}

const Section* FindSectionByKey(std::string_view key) {
    for (const Section& section : kSections) {
        if (key == section.key) {
            return &section;
        }
    }
    return nullptr;
}

const Section* FindSectionByTitle(std::wstring_view title) {
    for (const Section& section : kSections) {
        if (title == section.title) {
            return &section;
        }
    }
    return nullptr;
}

std::wstring SectionPageUrl(const Section& section, int education_level) {
    std::wstring url = ServiceRootW() + section.start_page;
    if (section.by_level) {
        // Any level other than 1 gives 2. For example, grzx at level 1 gives the root plus
        // "/html/grzx/index.html?currentEdu=1", and grzx at level 0 ends in "?currentEdu=2".
        url += education_level == 1 ? L"?currentEdu=1" : L"?currentEdu=2";
    }
    return url;
}

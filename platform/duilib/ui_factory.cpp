/*
 * Maps skin tag names to functions that each build a new control of one class, held in a single
 * static table. CreateBuiltinControl looks the tag up and returns a newly built control that the
 * caller owns, or null for an unknown or null tag. Scroll bars get their own maker so they are
 * visible from creation.
 */
#include "platform/duilib/ui_factory.h"

#include <map>
#include <string>

#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_edit.h"
#include "platform/duilib/ui_list.h"
#include "platform/duilib/ui_richedit.h"

namespace DuiLib {

namespace {

// Each instantiation is a plain function, so the table can hold one function pointer per tag.
template <class T>
std::unique_ptr<CControlUI> Make() {
    return std::make_unique<T>();
}

// A scroll bar of its own in a skin shows from the start.
std::unique_ptr<CControlUI> MakeScrollBar() {
    auto bar = std::make_unique<CScrollBarUI>();
    bar->SetVisible(true);
    return bar;
}

}  // namespace

std::unique_ptr<CControlUI> CreateBuiltinControl(LPCTSTR pstrClass) {
    // Built once, on the first call. Lookup matches the whole tag exactly and with case, so
    // "button" finds nothing.
    static const std::map<std::wstring, std::unique_ptr<CControlUI> (*)()> factories = {
        {L"Control", &Make<CControlUI>},
        {L"Container", &Make<CContainerUI>},
        {L"VerticalLayout", &Make<CVerticalLayoutUI>},
        {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
        {L"TabLayout", &Make<CTabLayoutUI>},
        {L"TileLayout", &Make<CTileLayoutUI>},
        {L"Label", &Make<CLabelUI>},
        {L"Text", &Make<CTextUI>},
        {L"Button", &Make<CButtonUI>},
        {L"Option", &Make<COptionUI>},
        {L"CheckBox", &Make<CCheckBoxUI>},
        {L"Progress", &Make<CProgressUI>},
        {L"Edit", &Make<CEditUI>},
        {L"List", &Make<CListUI>},
        {L"ListHeader", &Make<CListHeaderUI>},
        {L"ListHeaderItem", &Make<CListHeaderItemUI>},
        {L"ListLabelElement", &Make<CListLabelElementUI>},
        {L"ListContainerElement", &Make<CListContainerElementUI>},
        {L"Combo", &Make<CComboUI>},
        {L"RichEdit", &Make<CRichEditUI>},
        {L"ScrollBar", &MakeScrollBar},
    };
    // A null tag returns before the lookup, because building the std::wstring key from a null
    // pointer is undefined behaviour.
    if (!pstrClass)
        return nullptr;
    auto it = factories.find(pstrClass);
    // Each call makes a fresh control, so two calls with the same tag never share one.
    return it == factories.end() ? nullptr : it->second();
}

}  // namespace DuiLib

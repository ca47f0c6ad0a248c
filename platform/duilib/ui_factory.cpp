#include "platform/duilib/ui_factory.h"

#include <functional>
#include <map>
#include <string>

#include "platform/duilib/ui_controls.h"
#include "platform/duilib/ui_edit.h"
#include "platform/duilib/ui_list.h"
#include "platform/duilib/ui_richedit.h"

namespace DuiLib {

CControlUI* CreateBuiltinControl(LPCTSTR pstrClass) {
    static const std::map<std::wstring, std::function<CControlUI*()>> factories = {
        {L"Control", [] { return new CControlUI(); }},
        {L"Container", [] { return new CContainerUI(); }},
        {L"VerticalLayout", [] { return new CVerticalLayoutUI(); }},
        {L"HorizontalLayout", [] { return new CHorizontalLayoutUI(); }},
        {L"TabLayout", [] { return new CTabLayoutUI(); }},
        {L"TileLayout", [] { return new CTileLayoutUI(); }},
        {L"Label", [] { return new CLabelUI(); }},
        {L"Text", [] { return new CTextUI(); }},
        {L"Button", [] { return new CButtonUI(); }},
        {L"Option", [] { return new COptionUI(); }},
        {L"CheckBox", [] { return new CCheckBoxUI(); }},
        {L"Progress", [] { return new CProgressUI(); }},
        {L"Edit", [] { return new CEditUI(); }},
        {L"List", [] { return new CListUI(); }},
        {L"ListHeader", [] { return new CListHeaderUI(); }},
        {L"ListHeaderItem", [] { return new CListHeaderItemUI(); }},
        {L"ListLabelElement", [] { return new CListLabelElementUI(); }},
        {L"ListContainerElement", [] { return new CListContainerElementUI(); }},
        {L"Combo", [] { return new CComboUI(); }},
        {L"RichEdit", [] { return new CRichEditUI(); }},
        {L"ScrollBar",
         [] {
             auto* bar = new CScrollBarUI();
             bar->SetVisible(true);
             return bar;
         }},
    };
    if (!pstrClass)
        return nullptr;
    auto it = factories.find(pstrClass);
    return it == factories.end() ? nullptr : it->second();
}

}  // namespace DuiLib

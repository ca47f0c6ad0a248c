/*
 * Turns a skin's XML into a tree of controls. The first Create takes XML text starting with '<' or
 * else reads a resource file. It strips a UTF-8 byte-order mark, refuses over-deep or
 * attribute-heavy shapes and parses with TinyXML, keeping the document in Impl so that the second
 * Create can build from it again. That second Create refuses a skin already being built on this
 * thread, applies a Window root's fonts, images, defaults and attributes to the paint manager, and
 * hands the elements to Impl::Parse. Parse creates each control through Make, which recurses into
 * child elements, and builds Include elements through a nested CDialogBuilder. Most element
 * problems are reported through ReportSkinProblem, naming the element set by Enter, and that
 * element is skipped instead of failing the whole build.
 */
#include "platform/duilib/ui_builder.h"

#include <tinyxml.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/duilib/skin_shape.h"
#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_factory.h"
#include "platform/duilib/ui_parse.h"
#include "platform/duilib/ui_report.h"
#include "platform/duilib/ui_text.h"

namespace DuiLib {

namespace {

// Skins built one inside the other (includes, controls that build a skin of
// their own) on one thread; the shipped ones nest three deep at most.
constexpr int kMaxSkinDepth = 16;
// Copies one Include may make.
constexpr int kMaxIncludeCount = 100;

// These elements are read by ApplyWindow and skipped by Parse.
bool IsResourceElement(const std::string& tag) {
    return tag == "Font" || tag == "Image" || tag == "Default";
}

// A missing attribute (null) becomes an empty string rather than a null pointer.
CDuiString Wide(const char* text) {
    return FromUtf8(text ? text : "");
}

void Report(SkinProblem problem, const CDuiString& attribute = CDuiString(),
            const CDuiString& value = CDuiString()) {
    SkinReport report;
    report.problem = problem;
    report.attribute = attribute;
    report.value = value;
    ReportSkinProblem(report);
}

// Makes the element the one reports speak of.
void Enter(const TiXmlElement* node) {
    SkinFileScope::SetElement(Wide(node->Value()), Wide(node->Attribute("name")));
}

// Reports every attribute of a resource element outside the known ones.
void CheckAttributes(const TiXmlElement* node, std::initializer_list<const char*> known) {
    for (const TiXmlAttribute* attr = node->FirstAttribute(); attr; attr = attr->Next()) {
        bool ok = false;
        // Names must match exactly, including case.
        for (const char* name : known) ok = ok || std::string(attr->Name()) == name;
        if (!ok)
            UnknownAttribute(nullptr, Wide(attr->Name()).c_str(), Wide(attr->Value()).c_str());
    }
}

bool Flag(const TiXmlElement* node, const char* name) {
    const char* value = node->Attribute(name);
    // Only the exact text "true" counts; "True" or "1" read as false.
    return value && std::string(value) == "true";
}

void AddFont(const TiXmlElement* node, CPaintManagerUI* pm) {
    CheckAttributes(node, {"id", "name", "size", "bold", "underline", "italic", "default"});
    CDuiString face = Wide(node->Attribute("name"));
    int size = 12;
    // The size stays 12 when the attribute is absent or IntAttribute yields no value for it.
    if (const char* text = node->Attribute("size"))
        size = IntAttribute(nullptr, L"size", Wide(text).c_str(), 1, 1000).value_or(12);
    std::optional<int> id;
    // When the id is absent or yields no value, the unnumbered AddFont overload is used instead.
    if (const char* text = node->Attribute("id"))
        id = IntAttribute(nullptr, L"id", Wide(text).c_str(), 0, 9999);
    bool bold = Flag(node, "bold");
    bool underline = Flag(node, "underline");
    bool italic = Flag(node, "italic");
    if (id)
        pm->AddFont(*id, face.c_str(), size, bold, underline, italic);
    else
        pm->AddFont(face.c_str(), size, bold, underline, italic);
    // A default font is still added to the font list above; it is also made the default.
    if (Flag(node, "default"))
        pm->SetDefaultFont(face.c_str(), size, bold, underline, italic);
}

void AddImage(const TiXmlElement* node, CPaintManagerUI* pm) {
    CheckAttributes(node, {"name", "mask"});
    const char* name = node->Attribute("name");
    // An Image with no name is dropped without any report.
    if (!name)
        return;
    DWORD mask = 0;
    // A mask that is absent or unreadable becomes 0.
    if (const char* text = node->Attribute("mask"))
        mask = ColorAttribute(nullptr, L"mask", Wide(text).c_str()).value_or(0);
    pm->AddImage(Wide(name).c_str(), nullptr, mask);
}

void AddDefault(const TiXmlElement* node, CPaintManagerUI* pm) {
    CheckAttributes(node, {"name", "value"});
    const char* name = node->Attribute("name");
    const char* value = node->Attribute("value");
    // A Default needs both name and value, or it is skipped.
    if (name && value)
        pm->AddDefaultAttributeList(Wide(name).c_str(), Wide(value).c_str());
}

// The window's fonts, pictures and default attribute lists, and (for a
// window of its own) the window's attributes.
void ApplyWindow(const TiXmlElement* root, CPaintManagerUI* pm, bool own_window) {
    for (const TiXmlElement* node = root->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        std::string tag = node->ValueStr();
        if (!IsResourceElement(tag))
            continue;
        Enter(node);
        if (tag == "Font")
            AddFont(node, pm);
        else if (tag == "Image")
            AddImage(node, pm);
        else
            AddDefault(node, pm);
    }
    // Window attributes are applied only when the skin builds a window of its own, that is, when
    // Create got no parent.
    if (!own_window)
        return;
    Enter(root);
    // Unlike the resource elements, the root's attributes are not checked against a list; every
    // one goes to SetWindowAttribute.
    for (const TiXmlAttribute* attr = root->FirstAttribute(); attr; attr = attr->Next())
        pm->SetWindowAttribute(Wide(attr->Name()).c_str(), Wide(attr->Value()).c_str());
}

IContainerUI* ContainerOf(CControlUI* control) {
    // Null for a null control or for one that does not answer to the IContainer interface.
    return control ? static_cast<IContainerUI*>(control->GetInterface(L"IContainer")) : nullptr;
}

}  // namespace

STRINGorID::STRINGorID(UINT nID) : m_lpstr(L"") {
    // A resource number is turned into a file name, and m_lpstr then points at the stored copy of
    // that name.
    m_storage = CPaintManagerUI::GetResourceFile(nID);
    m_lpstr = m_storage.c_str();
}

struct CDialogBuilder::Impl {
    // The parsed document is kept after Create so that Create without XML can build the same skin
    // again.
    TiXmlDocument doc;
    bool loaded = false;
    bool refused = false;  // the last Create would have nested a skin in itself
    CDuiString file;       // as the program named it; empty for XML text
    CDuiString path;       // where it was read from

    // The controls of the elements below parent_node; the first one made.
    CControlUI* Parse(TiXmlElement* parent_node, bool window_level, CControlUI* parent,
                      CPaintManagerUI* pm, IDialogBuilderCallback* callback);
    CControlUI* Include(const TiXmlElement* node, CControlUI* parent, CPaintManagerUI* pm,
                        IDialogBuilderCallback* callback);
    std::unique_ptr<CControlUI> Make(TiXmlElement* node, CPaintManagerUI* pm,
                                     IDialogBuilderCallback* callback);
};

CDialogBuilder::CDialogBuilder() : m_impl(std::make_unique<Impl>()) {}

CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCTSTR type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
    (void)type;
    // All state is cleared first, so a failed read leaves nothing behind for the parameterless
    // Create to rebuild.
    m_sError.clear();
    m_impl->doc.Clear();
    m_impl->loaded = false;
    m_impl->refused = false;
    m_impl->file.clear();
    m_impl->path.clear();
    std::wstring source = xml.m_lpstr ? xml.m_lpstr : L"";
    std::string text;
    // Text whose first character is '<' is taken as XML; anything else, including an empty name,
    // is looked up as a file.
    if (!source.empty() && source[0] == L'<') {
        text = ToUtf8(source);
    } else {
        CDuiString path = CPaintManagerUI::FindResourceFile(source.c_str());
        if (path.empty()) {
            m_sError = L"skin file not found: " + source;
            return nullptr;
        }
        std::ifstream in(ToUtf8(path), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reaching end of file is normal; any other stream failure counts as a read error.
        if (!in.good() && !in.eof()) {
            m_sError = L"skin file cannot be read: " + source;
            return nullptr;
        }
        m_impl->file = source;
        m_impl->path = path;
    }
    // Skins are UTF-8, with or without a byte-order mark.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // The shape limits are checked on the raw text, before TinyXML builds any nodes.
    switch (ReadSkinShape(text)) {
        case SkinShape::kFits:
            break;
        case SkinShape::kTooDeep:
            m_sError = L"skin refused, its elements nest deeper than " +
                       std::to_wstring(kMaxSkinElementDepth) + L": " + source;
            return nullptr;
        case SkinShape::kTooManyAttributes:
            m_sError = L"skin refused, an element carries more than " +
                       std::to_wstring(kMaxSkinAttributes) + L" attributes: " + source;
            return nullptr;
    }
    // TinyXML takes a character's first byte together with the bytes after
    // it, whatever they are: zero bytes after the text stop it at the end
    // when the last byte is such a first byte.
    text.append(3, '\0');
    m_impl->doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (m_impl->doc.Error()) {
        m_sError = L"skin is not valid XML: " + FromUtf8(m_impl->doc.ErrorDesc());
        return nullptr;
    }
    m_impl->loaded = true;
    // Building is shared with the parameterless Create, which also carries out the nesting check.
    return Create(pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent) {
    // After a failed read, an error message that is already set is kept.
    if (!m_impl->loaded) {
        if (m_sError.empty())
            m_sError = L"no skin was read";
        return nullptr;
    }
    TiXmlElement* root = m_impl->doc.RootElement();
    if (!root) {
        m_sError = L"skin has no root element";
        return nullptr;
    }
    // A skin that (through includes or controls that build skins) comes
    // back to itself would nest without end.
    if (SkinFileScope::IsBuilding(m_impl->path) || SkinFileScope::Depth() >= kMaxSkinDepth) {
        m_impl->refused = true;
        m_sError = L"skin refused, it would nest in itself: " + m_impl->file;
        Report(SkinProblem::kIncludeRefused, CDuiString(), m_impl->file);
        return nullptr;
    }
    // The scope lasts for the whole build, so nested Creates started by includes or controls see
    // this skin as building.
    SkinFileScope scope(m_impl->file, m_impl->path);
    CControlUI* control = nullptr;
    if (root->ValueStr() == "Window") {
        // Without a paint manager, the Window's resources and attributes are not applied at all.
        if (pManager)
            ApplyWindow(root, pManager, !pParent);
        control = m_impl->Parse(root, true, pParent, pManager, pCallback);
    } else {
        // A skin whose root is itself a control (menus, included parts).
        TiXmlElement holder("Holder");
        // InsertEndChild adds a copy, so the document keeps its root for later rebuilds, and Parse
        // sees the root as the holder's only child.
        holder.InsertEndChild(*root);
        control = m_impl->Parse(&holder, false, pParent, pManager, pCallback);
    }
    // An error set earlier during the build is not overwritten.
    if (!control && m_sError.empty())
        m_sError = L"skin holds no control";
    return control;
}

CControlUI* CDialogBuilder::Impl::Include(const TiXmlElement* node, CControlUI* parent,
                                          CPaintManagerUI* pm, IDialogBuilderCallback* callback) {
    CheckAttributes(node, {"source", "count"});
    const char* source = node->Attribute("source");
    // A missing or empty source is reported as a bad value, and nothing is built.
    if (!source || !*source) {
        Report(SkinProblem::kBadValue, L"source", CDuiString());
        return nullptr;
    }
    int count = 1;
    // The count ranges from 0 to 100; 0 builds nothing and returns null, and an unreadable count
    // falls back to 1.
    if (const char* text = node->Attribute("count"))
        count =
            IntAttribute(nullptr, L"count", Wide(text).c_str(), 0, kMaxIncludeCount).value_or(1);
    CControlUI* first = nullptr;
    for (int i = 0; i < count; ++i) {
        // Each copy uses a fresh builder, so the file is read again and the nesting check runs
        // once per copy.
        CDialogBuilder nested;
        CControlUI* control =
            nested.Create(STRINGorID(Wide(source).c_str()), nullptr, callback, pm, parent);
        // A refusal was already reported inside the nested Create, so it is not reported a second
        // time; any other failure is reported here, and copies made before it stay.
        if (!control) {
            // A refusal has been reported where it happened.
            if (!nested.m_impl->refused)
                Report(SkinProblem::kBadValue, L"source", Wide(source));
            break;
        }
        // With a parent the included controls are its children already;
        // without one, the first copy is the root and another has no place.
        if (!parent && first) {
            std::unique_ptr<CControlUI> extra(control);
            Report(SkinProblem::kMisplaced);
            continue;
        }
        if (!first)
            first = control;
    }
    return first;
}

std::unique_ptr<CControlUI> CDialogBuilder::Impl::Make(TiXmlElement* node, CPaintManagerUI* pm,
                                                       IDialogBuilderCallback* callback) {
    CDuiString tag = Wide(node->Value());
    // Built-in tags come first; the callback is asked only for tags the kit does not build, and a
    // null from it is reported as an unknown tag.
    std::unique_ptr<CControlUI> control = CreateBuiltinControl(tag.c_str());
    if (!control && callback)
        control.reset(callback->CreateControl(tag.c_str()));
    if (!control) {
        Report(SkinProblem::kUnknownTag);
        return nullptr;
    }
    // Defaults for the tag are applied before the element's own attributes, so the element's
    // attributes win.
    if (pm) {
        control->SetManager(pm, nullptr, false);
        if (LPCTSTR defaults = pm->GetDefaultAttributeList(tag.c_str()))
            control->ApplyAttributeList(defaults);
    }
    for (TiXmlAttribute* attr = node->FirstAttribute(); attr; attr = attr->Next())
        control->SetAttribute(Wide(attr->Name()).c_str(), Wide(attr->Value()).c_str());
    // Children are parsed after the attributes are set, and with this control as parent, so each
    // child is reported as misplaced unless the control is a container.
    if (node->FirstChildElement())
        Parse(node, false, control.get(), pm, callback);
    return control;
}

CControlUI* CDialogBuilder::Impl::Parse(TiXmlElement* parent_node, bool window_level,
                                        CControlUI* parent, CPaintManagerUI* pm,
                                        IDialogBuilderCallback* callback) {
    CControlUI* first = nullptr;
    for (TiXmlElement* node = parent_node->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        // Entered first, so any report from this element, including misplacement, names it.
        Enter(node);
        std::string tag = node->ValueStr();
        if (IsResourceElement(tag)) {
            // Fonts, images and defaults inside a control are reported and ignored; at window
            // level they were already read by ApplyWindow.
            if (!window_level)
                Report(SkinProblem::kMisplaced);
            continue;  // read with the window
        }
        // A parent that is not a container takes no children; each child element is reported.
        if (parent && !ContainerOf(parent)) {
            Report(SkinProblem::kMisplaced);
            continue;
        }
        // Without a parent only the first control is kept. An include that built nothing leaves
        // first null, so the next element can still become the root.
        if (!parent && first) {
            Report(SkinProblem::kMisplaced);  // one root control only
            continue;
        }
        // An included control only becomes first when nothing came before it; with a parent, the
        // included controls are added by the nested build.
        if (tag == "Include") {
            CControlUI* included = Include(node, parent, pm, callback);
            if (!first)
                first = included;
            continue;
        }
        std::unique_ptr<CControlUI> control = Make(node, pm, callback);
        if (!control)
            continue;
        // A control the container refuses is deleted here by its unique_ptr.
        if (parent && !ContainerOf(parent)->Add(control.get()))
            continue;
        // It is released only once added, or when there is no parent, in which case it is returned
        // as the root.
        CControlUI* made = control.release();
        if (!first)
            first = made;
    }
    return first;
}

}  // namespace DuiLib

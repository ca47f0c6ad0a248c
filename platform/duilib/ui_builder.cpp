#include "platform/duilib/ui_builder.h"

#include <glib.h>
#include <tinyxml.h>

#include <cwchar>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/duilib/ui_container.h"
#include "platform/duilib/ui_factory.h"
#include "platform/duilib/ui_text.h"

namespace DuiLib {

namespace {

bool IsResourceElement(const std::string& tag) {
    return tag == "Font" || tag == "Image" || tag == "Default" || tag == "Include";
}

}  // namespace

STRINGorID::STRINGorID(UINT nID) : m_lpstr(L"") {
    m_storage = CPaintManagerUI::GetResourceFile(nID);
    m_lpstr = m_storage.c_str();
}

struct CDialogBuilder::Impl {
    TiXmlDocument doc;
    bool loaded = false;

    CControlUI* Parse(TiXmlElement* parent_node, CControlUI* parent, CPaintManagerUI* pm,
                      IDialogBuilderCallback* callback, CDuiString* error);
};

CDialogBuilder::CDialogBuilder() : m_impl(new Impl) {}

CDialogBuilder::~CDialogBuilder() {
    delete m_impl;
}

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCTSTR type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
    (void)type;
    m_sError.clear();
    m_impl->doc.Clear();
    m_impl->loaded = false;
    std::wstring source = xml.m_lpstr ? xml.m_lpstr : L"";
    std::string text;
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
        if (!in.good() && !in.eof()) {
            m_sError = L"skin file cannot be read: " + source;
            return nullptr;
        }
    }
    // Skins are UTF-8, with or without a byte-order mark.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    m_impl->doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (m_impl->doc.Error()) {
        m_sError = L"skin is not valid XML: " + FromUtf8(m_impl->doc.ErrorDesc());
        return nullptr;
    }
    m_impl->loaded = true;
    return Create(pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent) {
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
    std::string root_tag = root->ValueStr();
    if (root_tag == "Window" && pManager) {
        for (TiXmlElement* node = root->FirstChildElement(); node;
             node = node->NextSiblingElement()) {
            std::string tag = node->ValueStr();
            if (tag == "Font") {
                int id = -1;
                const char* name = node->Attribute("name");
                int size = 12;
                node->QueryIntAttribute("size", &size);
                bool has_id = node->QueryIntAttribute("id", &id) == TIXML_SUCCESS;
                auto flag = [&](const char* attr) {
                    const char* v = node->Attribute(attr);
                    return v && std::string(v) == "true";
                };
                std::wstring face = FromUtf8(name ? name : "");
                if (has_id) {
                    pManager->AddFont(id, face.c_str(), size, flag("bold"), flag("underline"),
                                      flag("italic"));
                } else {
                    pManager->AddFont(face.c_str(), size, flag("bold"), flag("underline"),
                                      flag("italic"));
                }
                if (flag("default")) {
                    pManager->SetDefaultFont(face.c_str(), size, flag("bold"), flag("underline"),
                                             flag("italic"));
                }
            } else if (tag == "Image") {
                const char* name = node->Attribute("name");
                const char* mask = node->Attribute("mask");
                if (name) {
                    std::wstring wname = FromUtf8(name);
                    pManager->AddImage(wname.c_str(), nullptr,
                                       mask ? ParseColor(FromUtf8(mask).c_str()) : 0);
                }
            } else if (tag == "Default") {
                const char* name = node->Attribute("name");
                const char* value = node->Attribute("value");
                if (name && value) {
                    std::wstring wname = FromUtf8(name);
                    std::wstring wvalue = FromUtf8(value);
                    pManager->AddDefaultAttributeList(wname.c_str(), wvalue.c_str());
                }
            }
        }
        if (!pParent) {
            for (TiXmlAttribute* attr = root->FirstAttribute(); attr; attr = attr->Next()) {
                std::wstring name = FromUtf8(attr->Name());
                std::wstring value = FromUtf8(attr->Value());
                pManager->SetWindowAttribute(name.c_str(), value.c_str());
            }
        }
    }
    if (root_tag == "Window") {
        CControlUI* control = m_impl->Parse(root, pParent, pManager, pCallback, &m_sError);
        if (!control && m_sError.empty())
            m_sError = L"skin holds no control";
        return control;
    }
    // A skin whose root is itself a control (menus, included parts).
    TiXmlElement holder("Holder");
    holder.InsertEndChild(*root);
    CControlUI* control = m_impl->Parse(&holder, pParent, pManager, pCallback, &m_sError);
    if (!control && m_sError.empty())
        m_sError = L"skin holds no control";
    return control;
}

CControlUI* CDialogBuilder::Impl::Parse(TiXmlElement* parent_node, CControlUI* parent,
                                        CPaintManagerUI* pm, IDialogBuilderCallback* callback,
                                        CDuiString* error) {
    CControlUI* first = nullptr;
    for (TiXmlElement* node = parent_node->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        std::string tag = node->ValueStr();
        if (tag == "Include") {
            const char* source = node->Attribute("source");
            if (!source)
                continue;
            int count = 1;
            node->QueryIntAttribute("count", &count);
            for (int i = 0; i < count; ++i) {
                CDialogBuilder nested;
                CControlUI* control = nested.Create(STRINGorID(FromUtf8(source).c_str()), nullptr,
                                                    callback, pm, parent);
                if (control && !first)
                    first = control;
                if (control && parent) {
                    if (auto* container =
                            static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"))) {
                        container->Add(control);
                    }
                }
            }
            continue;
        }
        if (IsResourceElement(tag))
            continue;
        std::wstring wtag = FromUtf8(tag.c_str());
        CControlUI* control = CreateBuiltinControl(wtag.c_str());
        if (!control && callback)
            control = callback->CreateControl(wtag.c_str());
        if (!control)
            continue;  // a tag nobody knows is left out, with its children

        if (pm)
            control->SetManager(pm, nullptr, false);
        if (pm) {
            if (LPCTSTR defaults = pm->GetDefaultAttributeList(wtag.c_str())) {
                control->ApplyAttributeList(defaults);
            }
        }
        for (TiXmlAttribute* attr = node->FirstAttribute(); attr; attr = attr->Next()) {
            std::wstring name = FromUtf8(attr->Name());
            std::wstring value = FromUtf8(attr->Value());
            control->SetAttribute(name.c_str(), value.c_str());
        }
        if (node->FirstChildElement()) {
            Parse(node, control, pm, callback, error);
        }
        if (parent) {
            auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
            if (!container || !container->Add(control)) {
                delete control;
                continue;
            }
        }
        if (!first)
            first = control;
    }
    return first;
}

}  // namespace DuiLib

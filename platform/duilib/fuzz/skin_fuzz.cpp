// Skin XML as a skin file may hold it, damaged or hostile: any bytes must
// build a control tree (or nothing), lay it out and let it go, without a
// crash, a read out of bounds or a leak. Includes and pictures are looked
// for in an empty folder. Bytes the shape check lets through make no tree in
// TinyXML deeper, or with more attributes on an element, than its bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "platform/duilib/skin_shape.h"
#include "platform/duilib/ui_lib.h"
#include "platform/duilib/ui_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirel-skin-fuzz-empty/";
    DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::FromUtf8(folder.c_str()).c_str());
    return 0;
}

namespace {

// Whether no element below `node` nests deeper than the bound or carries
// more attributes than it; false before the recursion could go far.
bool WithinBounds(const TiXmlNode& node, int depth) {
    if (const TiXmlElement* element = node.ToElement()) {
        if (++depth > DuiLib::kMaxSkinElementDepth)
            return false;
        int attributes = 0;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            if (++attributes > DuiLib::kMaxSkinAttributes)
                return false;
        }
    }
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (!WithinBounds(*child, depth))
            return false;
    }
    return true;
}

// The shape check against TinyXML itself on the raw bytes, as a skin file
// gives them to the builder.
void CheckShape(std::string bytes) {
    if (DuiLib::ReadSkinShape(bytes) != DuiLib::SkinShape::kFits)
        return;
    bytes.append(3, '\0');
    TiXmlDocument doc;
    doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!WithinBounds(doc, 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckShape(bytes);
    // The builder reads a skin given as text when it starts with "<".
    std::wstring xml = DuiLib::FromUtf8(bytes.c_str(), static_cast<long>(bytes.size()));
    if (xml.empty() || xml[0] != L'<')
        xml.insert(0, L"<");
    DuiLib::CPaintManagerUI manager;
    DuiLib::CMenuWnd menu;  // its builder callback makes menus and their elements
    DuiLib::CDialogBuilder builder;
    std::unique_ptr<DuiLib::CControlUI> root(
        builder.Create(DuiLib::STRINGorID(xml.c_str()), nullptr, &menu, &manager));
    if (root)
        root->SetPos(DuiLib::RECT{0, 0, 640, 480}, false);
    return 0;
}

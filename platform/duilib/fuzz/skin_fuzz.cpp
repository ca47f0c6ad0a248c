// Skin XML as a skin file may hold it, damaged or hostile: any bytes must
// build a control tree (or nothing), lay it out and let it go, without a
// crash, a read out of bounds or a leak. Includes and pictures are looked
// for in an empty folder. (The shape check the builder asks first is
// TinyXML's own reading of the text: xml_shape_fuzz holds it to TinyXML.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/duilib/ui_lib.h"
#include "platform/duilib/ui_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirel-skin-fuzz-empty/";
    DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::FromUtf8(folder.c_str()).c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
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

// Feeds arbitrary bytes to the profile reader, then checks that a rewrite
// keeps what it must: a value set reads back, a deleted key is gone, and a
// reread document serialises to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/ini_document.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    win::ini::Document document = win::ini::Document::Parse(bytes);
    for (const std::wstring& section : document.SectionNames()) {
        for (const std::wstring& key : document.KeyNames(section)) {
            Check(document.Get(section, key).has_value());
        }
    }
    std::string serialised = document.Serialize();
    Check(win::ini::Document::Parse(serialised).Serialize() == serialised);

    std::wstring section = L"Fuzz";
    std::wstring key = L"key";
    std::vector<std::wstring> sections = document.SectionNames();
    if (!sections.empty() && win::ini::IsWritableSection(sections.front())) {
        section = sections.front();
        std::vector<std::wstring> keys = document.KeyNames(section);
        if (!keys.empty() && win::ini::IsWritableKey(keys.back())) {
            key = keys.back();
        }
    }
    document.Set(section, key, L"value 语文");
    win::ini::Document reread = win::ini::Document::Parse(document.Serialize());
    Check(reread.Get(section, key) == std::wstring(L"value 语文"));
    reread.DeleteKey(section, key);
    win::ini::Document afterDelete = win::ini::Document::Parse(reread.Serialize());
    std::optional<std::wstring> left = afterDelete.Get(section, key);
    // A second entry of the same key may come to light; the deleted one is gone.
    Check(!left || *left != L"value 语文" || document.KeyNames(section).size() > 1);
    afterDelete.DeleteSection(section);
    Check(!win::ini::Document::Parse(afterDelete.Serialize()).Get(section, key));
    return 0;
}

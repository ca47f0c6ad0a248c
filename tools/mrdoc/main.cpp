// mrdoc: writes a .mr document from a JSON file, for fixtures and tests; it is
// not shipped.
//
//   mrdoc [--key HEX] [--wrap N] INPUT OUTPUT
//
// --key takes the key as 32 hexadecimal digits; without it the deployment's
// document key is used (setting "document_key", else the build's default).
// --wrap sets the Base64 line length (76 by default, 0 for one line). The
// input is written as it is, so damaged documents can be made too.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/sysutil/text_conversion.h"
#include "platform/win/files.h"
#include "reader/document/document_key.h"
#include "tools/mrdoc/document_writer.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: mrdoc [--key HEX] [--wrap N] INPUT OUTPUT\n");
    return 2;
}

bool ParseWidth(const char* text, std::size_t& width) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value > 1u << 20) {
        return false;
    }
    width = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    mirel::reader::DocumentKey key;
    bool haveKey = false;
    std::size_t width = 76;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        const std::string_view option = argv[arg];
        if (option == "--key") {
            if (!mirel::reader::ParseDocumentKey(argv[arg + 1], key)) {
                std::fprintf(stderr, "mrdoc: the key is not 32 hexadecimal digits\n");
                return 2;
            }
            haveKey = true;
        } else if (option == "--wrap") {
            if (!ParseWidth(argv[arg + 1], width)) {
                std::fprintf(stderr, "mrdoc: --wrap takes a line length\n");
                return 2;
            }
        } else {
            break;
        }
    }
    if (argc - arg != 2) {
        return Usage();
    }
    if (!haveKey && !mirel::reader::GetDocumentKey(key)) {
        std::fprintf(stderr, "mrdoc: the document_key setting is not 32 hexadecimal digits\n");
        return 1;
    }

    const std::wstring input = Utf8ToWide(argv[arg]);
    const std::wstring output = Utf8ToWide(argv[arg + 1]);
    std::string plain;
    if (!win::ReadWholeFile(input, &plain)) {
        std::fprintf(stderr, "mrdoc: cannot read %s\n", argv[arg]);
        return 1;
    }
    if (plain.find('\0') != std::string::npos) {
        // The reader ends the text at its first NUL.
        std::fprintf(stderr, "mrdoc: %s holds a NUL byte\n", argv[arg]);
        return 1;
    }
    if (!win::WriteFileAtomic(output, mirel::mrdoc::EncodeDocument(plain, key, width))) {
        std::fprintf(stderr, "mrdoc: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    return 0;
}

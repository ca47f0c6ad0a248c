/*
 * Opens liblame_enc.so from the running program's folder first, then by bare name through the
 * dynamic loader's search. RTLD_NOW resolves every symbol at load time.
 */
#include "platform/lame_enc/loader.h"

#include <dlfcn.h>

#include <string>

#include "platform/lame_enc/lame_enc.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"

namespace lame_enc {

void* LoadEncoderLibrary() {
    const std::string folder = win::ToSystemPath(win::GetModuleFolder());
    // An empty folder skips straight to the search rather than trying a path at the root.
    if (!folder.empty()) {
        const std::string beside = folder + "/" + kLameEncLibraryName;
        if (void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return module;
        }
    }
    return dlopen(kLameEncLibraryName, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace lame_enc

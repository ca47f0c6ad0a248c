#pragma once

// How a program loads liblame_enc.so by name: as Windows loads a library of
// the program's own, from the program's folder first (win::GetModuleFolder),
// then through the system's search (the program's run path,
// LD_LIBRARY_PATH, the system folders). The first step also holds where the
// system's search cannot see the program's run path (a sanitizer's dlopen).

namespace lame_enc {

// The library's handle for dlsym, or null when it is in neither place or
// does not load. The caller closes it with dlclose.
void* LoadEncoderLibrary();

}  // namespace lame_enc

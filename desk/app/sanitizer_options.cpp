// For the sanitizer build only (the functions are never called otherwise):
// the browser engine, font and desktop libraries keep process-wide caches
// until exit, which the leak checker should not count against the program.
// Those libraries have no frame pointers, so only the slow unwinder sees far
// enough up an allocation's stack for the suppressions to match.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgdk_pixbuf\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n"
           "leak:libdbus-1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libsoup-3.0.so\n";
}

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

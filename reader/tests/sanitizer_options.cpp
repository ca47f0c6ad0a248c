// The engine, GLib's modules, the fonts and the desktop bus keep allocations
// of their own until the process ends; under the leak checker of the
// sanitizer build those are not the reader's leaks.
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
           "leak:libdconfsettings.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n";
}

// Those libraries are built without frame pointers: only the slow unwinder
// sees far enough up an allocation's stack for the suppressions to match.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

// Font and desktop libraries keep process-wide caches that live until exit;
// the leak checker should not count them against the kit.
extern "C" const char* __lsan_default_suppressions() {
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
           "leak:libdbus-1.so\n";
}

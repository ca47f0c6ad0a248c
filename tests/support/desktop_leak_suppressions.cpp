// Font, desktop and engine libraries keep process-wide caches that live until
// exit; the leak checker should not count them against our code. Linked into
// every test (and the gallery) that opens windows or web views.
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
           "leak:libjavascriptcoregtk-4.1.so\n";
}

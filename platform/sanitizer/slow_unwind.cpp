// For the sanitizer build of programs and tests that run the browser engine:
// its libraries are built without frame pointers, so only the slow unwinder
// sees far enough up an allocation's stack for the leak suppressions to match.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

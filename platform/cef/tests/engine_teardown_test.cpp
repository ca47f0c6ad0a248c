// The engine's own teardown under the sanitizer build. The engine is built
// without run-time type information and its shared_ptr releases bind to this
// program's instrumented copy; the asan preset's UBSan suppressions keep the
// vptr check of that copy from failing on the engine's objects. A script
// context's VM dropping its last shared_ptr shows it.

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

namespace {

TEST(EngineTeardown, ScriptContextsAreTornDownWithoutASanitizerReport) {
    // Our own last release through the same out-of-line path, so the
    // program holds the instrumented copy the engine binds to.
    auto ours = std::make_shared<std::string>("ours");
    std::weak_ptr<std::string> watch = ours;
    ours.reset();
    EXPECT_TRUE(watch.expired());

    for (int round = 0; round < 3; ++round) {
        JSCContext* context = jsc_context_new();
        JSCValue* value = jsc_context_evaluate(
            context, "var a = []; for (var i = 0; i < 100; ++i) a.push({x: i}); a.length", -1);
        EXPECT_EQ(jsc_value_to_int32(value), 100);
        g_object_unref(value);
        g_object_unref(context);
    }
}

}  // namespace

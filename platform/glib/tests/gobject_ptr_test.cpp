/*
 * Checks the ownership helpers against GLib's own bookkeeping. Weak references report when a
 * GObject is finalised, ref_count is read directly, and a GVariant built over static data reports
 * through its free function when its last reference goes. OutError is tried once with a call that
 * fills the error and once with none.
 */
#include "platform/glib/gobject_ptr.h"

#include <gtest/gtest.h>

namespace {

// A plain GObject whose finalisation the test can see.
struct Watched {
    // g_object_new gives one reference, which the test later hands to Adopt. The weak reference
    // holds the address of finalised, so a Watched must stay where it was built.
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    bool finalised = false;
    Watched() {
        g_object_weak_ref(
            object, [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &finalised);
    }
};

TEST(GObjectPtr, AdoptRefCopyMoveAndReleaseKeepTheCountRight) {
    Watched w;
    {
        // Adopt takes that single reference without adding one, so the count stays 1; the Ref
        // below makes it 2.
        auto owner = glib::GObjectPtr<GObject>::Adopt(w.object);
        auto borrowed = glib::GObjectPtr<GObject>::Ref(w.object);  // now two
        glib::GObjectPtr<GObject> copy = borrowed;                 // three
        // A move transfers the reference, so the count does not change, and it leaves copy null,
        // which the next line checks.
        glib::GObjectPtr<GObject> moved = std::move(copy);         // still three
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved, owner);
        // release hands the reference out without dropping it, so the count is still 3; the raw
        // unref below brings it to 2.
        GObject* raw = moved.release();  // ours again
        EXPECT_EQ(w.object->ref_count, 3u);
        g_object_unref(raw);
        borrowed.reset();
        // After borrowed.reset only owner holds a reference, so the object is still alive here.
        EXPECT_FALSE(w.finalised);
    }
    // Leaving the block ran owner's destructor, which dropped the last reference.
    EXPECT_TRUE(w.finalised);
}

TEST(GObjectPtr, RefSinkOwnsAFloatingObjectOnce) {
    GInitiallyUnowned* floating =
        G_INITIALLY_UNOWNED(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
    bool finalised = false;
    g_object_weak_ref(
        G_OBJECT(floating), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; },
        &finalised);
    {
        // The object starts floating; RefSink turns that floating reference into the owned one
        // without adding another, so the count is 1 and the end of the block finalises it.
        auto owner = glib::GObjectPtr<GInitiallyUnowned>::RefSink(floating);
        EXPECT_FALSE(g_object_is_floating(floating));
        EXPECT_EQ(G_OBJECT(floating)->ref_count, 1u);
    }
    EXPECT_TRUE(finalised);
}

TEST(GVariantPtr, AdoptVariantOwnsFloatingAndFullReferencesOnce) {
    static const gint32 kValue = 7;
    bool freed = false;
    GVariant* floating = g_variant_new_from_data(
        G_VARIANT_TYPE_INT32, &kValue, sizeof kValue, TRUE,
        [](gpointer data) { *static_cast<bool*>(data) = true; }, &freed);
    {
        glib::GVariantPtr owner = glib::AdoptVariant(floating);
        EXPECT_FALSE(g_variant_is_floating(owner.get()));
        // g_variant_ref on a variant that is no longer floating gives a full reference, so
        // AdoptVariant does not sink it again. The two unrefs at the end of the block bring the
        // count to zero.
        glib::GVariantPtr second = glib::AdoptVariant(g_variant_ref(owner.get()));
        EXPECT_EQ(g_variant_get_int32(second.get()), 7);
    }
    EXPECT_TRUE(freed) << "a full reference must not be taken twice";
}

TEST(GErrorPtr, OutErrorTakesWhatTheCallFilled) {
    glib::GErrorPtr error;
    {
        // out converts to a GError** pointing at its own slot. Its destructor moves what was
        // filled into error, so error is read only after the block.
        glib::OutError out(error);
        GError** slot = out;
        g_set_error_literal(slot, G_FILE_ERROR, G_FILE_ERROR_NOENT, "gone");
    }
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "gone");

    glib::GErrorPtr untouched;
    { glib::OutError out(untouched); }
    EXPECT_FALSE(untouched);
}

}  // namespace

#pragma once

// Owned GLib and GObject references. A GObjectPtr holds one reference and
// drops it when it goes, so code that takes an object from GLib says once
// how it got it (Adopt: the call gave us a reference; Ref: it only lent the
// object) and never again on each way out.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace glib {

template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}

    // Takes over a reference the caller owns ("transfer full").
    static GObjectPtr Adopt(T* object) { return GObjectPtr(object); }
    // Adds a reference of its own to a borrowed object ("transfer none").
    static GObjectPtr Ref(T* object) {
        if (object)
            g_object_ref(object);
        return GObjectPtr(object);
    }
    // Sinks a floating reference (new widgets, some GVariant-like objects)
    // or adds one: either way the pointer then owns a full reference.
    static GObjectPtr RefSink(T* object) {
        if (object)
            g_object_ref_sink(object);
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
        if (object_)
            g_object_ref(object_);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectPtr() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Gives the reference back to the caller ("transfer full" out).
    T* release() { return std::exchange(object_, nullptr); }
    void reset() {
        if (T* old = std::exchange(object_, nullptr))
            g_object_unref(old);
    }

    friend bool operator==(const GObjectPtr& a, const GObjectPtr& b) {
        return a.object_ == b.object_;
    }
    friend bool operator!=(const GObjectPtr& a, const GObjectPtr& b) {
        return a.object_ != b.object_;
    }

private:
    explicit GObjectPtr(T* object) : object_(object) {}

    T* object_ = nullptr;
};

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GVariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct GBytesDeleter {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// Any other GLib-style handle with a free or unref function of its own:
// `GOwned<GMainLoop, g_main_loop_unref>`, also for types of libraries built
// on GLib (`GOwned<SoupCookie, soup_cookie_free>`).
template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* handle) const {
        Free(handle);
    }
};
template <typename T, auto Free>
using GOwned = std::unique_ptr<T, FreeWith<Free>>;

// Text and memory from g_malloc (g_strdup, g_uri_unescape_string, ...).
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
template <typename T>
using GMallocPtr = std::unique_ptr<T, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
// A GVariant owned outright (see AdoptVariant for floating ones).
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;
using GMainLoopPtr = GOwned<GMainLoop, g_main_loop_unref>;
// A NULL-terminated array of strings (g_strsplit, ...).
using GStrvPtr = GOwned<gchar*, g_strfreev>;
// A list whose elements the list does not own.
using GListPtr = GOwned<GList, g_list_free>;

// Takes over a variant the caller owns, floating (g_variant_new_*) or a full
// reference (g_variant_get_child_value, ...). A borrowed one needs
// g_variant_ref first.
inline GVariantPtr AdoptVariant(GVariant* variant) {
    if (variant && g_variant_is_floating(variant)) {
        g_variant_ref_sink(variant);
    }
    return GVariantPtr(variant);
}

// For calls that fill a GError**: `GErrorPtr error; call(..., OutError(error));`
class OutError {
public:
    explicit OutError(GErrorPtr& target) : target_(target) {}
    ~OutError() {
        if (error_)
            target_.reset(error_);
    }
    OutError(const OutError&) = delete;
    OutError& operator=(const OutError&) = delete;
    operator GError**() { return &error_; }

private:
    GErrorPtr& target_;
    GError* error_ = nullptr;
};

}  // namespace glib

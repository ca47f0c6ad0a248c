// Process messages as a web process sends them: any bytes, read as the wire
// format's GVariant, must decode to a message or to nothing, never crash.

#include <glib.h>

#include <cstddef>
#include <cstdint>

#include "platform/cef/common/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GBytes* bytes = g_bytes_new(data, size);
    GVariant* variant =
        g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(ayav)"), bytes, FALSE));
    g_bytes_unref(bytes);
    CefRefPtr<CefProcessMessage> message = cef_wire::DecodeMessage(variant);
    if (message) {
        // What was accepted can be sent on again.
        GVariant* again = cef_wire::EncodeMessage(*message);
        if (again) {
            g_variant_unref(g_variant_ref_sink(again));
        }
    }
    g_variant_unref(variant);
    return 0;
}

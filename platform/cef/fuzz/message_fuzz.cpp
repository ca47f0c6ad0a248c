// Process messages as a web process sends them: any bytes, read as the wire
// format's GVariant, must decode to a message or to nothing, never crash.

#include <glib.h>

#include <cstddef>
#include <cstdint>

#include "platform/cef/common/wire.h"
#include "platform/glib/gobject_ptr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glib::GBytesPtr bytes(g_bytes_new(data, size));
    glib::GVariantPtr variant =
        glib::AdoptVariant(g_variant_new_from_bytes(G_VARIANT_TYPE("(ayavx)"), bytes.get(), FALSE));
    CefRefPtr<CefProcessMessage> message = cef_wire::DecodeMessage(variant.get());
    if (message) {
        // What was accepted can be sent on again.
        glib::AdoptVariant(cef_wire::EncodeMessage(*message, message->GetSenderFrameId(),
                                                   message->IsSentInUserEvent()));
    }
    return 0;
}

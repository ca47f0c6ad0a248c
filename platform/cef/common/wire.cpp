/*
 * Converts the layer's value trees and process messages to and from GVariants. Encoding walks
 * lists and dictionaries recursively, boxing each element as "v" and adding one to a depth counter
 * per level of nesting; a container reached deeper than kMaxDepth makes the whole encode return
 * null. Decoding checks each variant's type, builds the matching container and places every
 * decoded element with Store, rejecting the whole tree on the first bad element. The index order
 * of cef_values::Value (null, bool, int, double, string, binary, dictionary, list) must match in
 * EncodeValue, Store and DecodeValue.
 */
#include "platform/cef/common/wire.h"

#include "platform/cef/common/layer_log.h"

namespace cef_wire {

namespace {

// Value encodings inside "av": null "()", bool "b", int "i", double "d",
// string "ay", binary "(ay)", dictionary "a(ayv)", list "av".
GVariant* EncodeValue(const cef_values::Value& value, int depth);

// The top list is depth 0 and its elements are encoded at depth 1, so a list nested 48 levels
// inside the top one is still accepted and the next level fails.
GVariant* EncodeListAt(const CefListValue& list, int depth) {
    if (depth > kMaxDepth) {
        return nullptr;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
    for (const auto& value : list.values()) {
        GVariant* encoded = EncodeValue(value, depth + 1);
        if (!encoded) {
            // Clearing releases the elements already added; a single failing branch makes the
            // whole list null rather than a shortened list.
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        g_variant_builder_add(&builder, "v", encoded);
    }
    // The builder was started with a definite type, so an empty list still ends as a valid empty
    // "av".
    return g_variant_builder_end(&builder);
}

// Each entry is a (key bytes, boxed value) pair; the depth check and failure handling match
// EncodeListAt.
GVariant* EncodeDictionary(const CefDictionaryValue& dict, int depth) {
    if (depth > kMaxDepth) {
        return nullptr;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ayv)"));
    for (const auto& [key, value] : dict.values()) {
        GVariant* encoded = EncodeValue(value, depth + 1);
        if (!encoded) {
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        // "@ay" takes the key as a ready GVariant; the builder sinks the floating key and value.
        g_variant_builder_add(&builder, "(@ayv)", Bytes(key.utf8()), encoded);
    }
    return g_variant_builder_end(&builder);
}

// Only containers check the depth, so scalars never fail here; an index outside 0 to 7 reaches the
// final return and counts as a failed encode.
GVariant* EncodeValue(const cef_values::Value& value, int depth) {
    switch (value.index()) {
        case 0:
            // Null travels as the empty tuple "()", which DecodeValue reads back as the unit type.
            return g_variant_new_tuple(nullptr, 0);
        case 1:
            return g_variant_new_boolean(std::get<bool>(value));
        case 2:
            return g_variant_new_int32(std::get<int>(value));
        case 3:
            return g_variant_new_double(std::get<double>(value));
        case 4:
            return Bytes(std::get<CefString>(value).utf8());
        case 5: {
            const auto& bytes = std::get<CefRefPtr<CefBinaryValue>>(value)->bytes();
            GVariant* data =
                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
            // The byte array is wrapped in a one-element tuple so binary data ("(ay)") stays
            // distinguishable from a string ("ay").
            return g_variant_new_tuple(&data, 1);
        }
        case 6:
            return EncodeDictionary(*std::get<CefRefPtr<CefDictionaryValue>>(value), depth);
        case 7:
            return EncodeListAt(*std::get<CefRefPtr<CefListValue>>(value), depth);
    }
    return nullptr;
}

bool DecodeValue(GVariant* v, int depth, cef_values::Value& out);

// Puts a decoded value into a list (at an index) or a dictionary (under a
// key) with the container's own setter.
template <typename Container, typename Key>
void Store(Container& container, const Key& key, cef_values::Value& value) {
    // Key is an int index for a list and a CefString for a dictionary; the setter is picked by the
    // same index order as EncodeValue.
    switch (value.index()) {
        case 0:
            container.SetNull(key);
            break;
        case 1:
            container.SetBool(key, std::get<bool>(value));
            break;
        case 2:
            container.SetInt(key, std::get<int>(value));
            break;
        case 3:
            container.SetDouble(key, std::get<double>(value));
            break;
        case 4:
            container.SetString(key, std::get<CefString>(value));
            break;
        case 5:
            container.SetBinary(key, std::get<CefRefPtr<CefBinaryValue>>(value));
            break;
        case 6:
            container.SetDictionary(key, std::get<CefRefPtr<CefDictionaryValue>>(value));
            break;
        case 7:
            container.SetList(key, std::get<CefRefPtr<CefListValue>>(value));
            break;
    }
}

// The value inside one "v" element.
bool DecodeBoxed(GVariant* boxed, int depth, cef_values::Value& out) {
    // Unboxes one "v" element; the inner reference is released when this returns.
    glib::GVariantPtr inner(g_variant_get_variant(boxed));
    return DecodeValue(inner.get(), depth, out);
}

// The type check lives here because DecodeList hands it any variant; the depth rule mirrors
// EncodeListAt so whatever encodes also decodes.
CefRefPtr<CefListValue> DecodeListAt(GVariant* variant, int depth) {
    if (depth > kMaxDepth || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av"))) {
        return nullptr;
    }
    CefRefPtr<CefListValue> list = CefListValue::Create();
    size_t n = g_variant_n_children(variant);
    // The list is sized first so Store can fill each index in place.
    if (!list->SetSize(n)) {
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        glib::GVariantPtr boxed(g_variant_get_child_value(variant, i));
        cef_values::Value value;
        // Any element that fails rejects the whole list.
        if (!DecodeBoxed(boxed.get(), depth + 1, value)) {
            return nullptr;
        }
        Store(*list, static_cast<int>(i), value);
    }
    return list;
}

// No type check: DecodeValue only calls this after matching "a(ayv)", so every child is a (key,
// value) pair.
CefRefPtr<CefDictionaryValue> DecodeDictionary(GVariant* variant, int depth) {
    if (depth > kMaxDepth) {
        return nullptr;
    }
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    size_t n = g_variant_n_children(variant);
    for (size_t i = 0; i < n; ++i) {
        glib::GVariantPtr entry(g_variant_get_child_value(variant, i));
        glib::GVariantPtr key(g_variant_get_child_value(entry.get(), 0));
        glib::GVariantPtr boxed(g_variant_get_child_value(entry.get(), 1));
        cef_values::Value value;
        if (!DecodeBoxed(boxed.get(), depth + 1, value)) {
            return nullptr;
        }
        // A key is taken as raw bytes through TextOf.
        Store(*dict, CefString(TextOf(key.get())), value);
    }
    return dict;
}

// Depth is passed unchanged to the container decoders, which compare it themselves; any type other
// than the eight listed makes the value, and so its whole tree, fail.
bool DecodeValue(GVariant* v, int depth, cef_values::Value& out) {
    const GVariantType* type = g_variant_get_type(v);
    if (g_variant_type_equal(type, G_VARIANT_TYPE_UNIT)) {
        out = std::monostate{};
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN)) {
        out = static_cast<bool>(g_variant_get_boolean(v));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_INT32)) {
        out = static_cast<int>(g_variant_get_int32(v));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_DOUBLE)) {
        out = g_variant_get_double(v);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_BYTESTRING)) {
        out = CefString(TextOf(v));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("(ay)"))) {
        glib::GVariantPtr data(g_variant_get_child_value(v, 0));
        gsize size = 0;
        // Element size 1 reads the bytes of the inner "ay" and its length.
        const void* bytes = g_variant_get_fixed_array(data.get(), &size, 1);
        out = CefBinaryValue::Create(bytes, size);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("a(ayv)"))) {
        CefRefPtr<CefDictionaryValue> dict = DecodeDictionary(v, depth);
        if (!dict) {
            return false;
        }
        out = dict;
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("av"))) {
        CefRefPtr<CefListValue> list = DecodeListAt(v, depth);
        if (!list) {
            return false;
        }
        out = list;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The string's bytes are copied into a floating "ay" with no terminator, so embedded NULs survive.
GVariant* Bytes(const std::string& text) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

std::string TextOf(GVariant* bytes) {
    // A null or non-"ay" variant yields an empty string, as does an empty array whose data pointer
    // is null.
    if (!bytes || !g_variant_is_of_type(bytes, G_VARIANT_TYPE_BYTESTRING)) {
        return {};
    }
    gsize size = 0;
    const char* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
    return std::string(data ? data : "", size);
}

// The child reference is dropped on return; index must lie within the tuple.
std::string TextAt(GVariant* tuple, gsize index) {
    glib::GVariantPtr child(g_variant_get_child_value(tuple, index));
    return TextOf(child.get());
}

GVariant* EncodeList(CefListValue& list) {
    return EncodeListAt(list, 0);
}

CefRefPtr<CefListValue> DecodeList(GVariant* variant) {
    return variant ? DecodeListAt(variant, 0) : nullptr;
}

// If the arguments fail, nothing else has been built yet, so nothing leaks. For example, frame 5
// sending in a user event stores 5 | 2^62 = 4611686018427387909 in the "x" field.
GVariant* EncodeMessage(CefProcessMessage& message, int64_t sender_frame_id, bool in_user_event) {
    GVariant* arguments = EncodeList(*message.GetArgumentList());
    if (!arguments) {
        return nullptr;
    }
    GVariant* parts[3] = {
        Bytes(message.GetName().utf8()), arguments,
        g_variant_new_int64(sender_frame_id | (in_user_event ? kSentInUserEvent : 0))};
    // The tuple sinks its three floating children, so the caller owns only the result.
    return g_variant_new_tuple(parts, 3);
}

// Adopting turns the floating result into an owned reference; the only failure EncodeMessage has
// is an argument list that cannot be encoded, which is what gets logged.
glib::GVariantPtr EncodeOutgoing(CefProcessMessage& message, int64_t sender_frame_id,
                                 bool in_user_event) {
    glib::GVariantPtr encoded =
        glib::AdoptVariant(EncodeMessage(message, sender_frame_id, in_user_event));
    if (!encoded) {
        cef_log::Warning("process message \"%s\" is nested too deeply to send",
                         message.GetName().c_str());
    }
    return encoded;
}

CefRefPtr<CefProcessMessage> DecodeMessage(GVariant* variant) {
    // The exact "(ayavx)" type is required, so a variant of any other shape is refused before any
    // child is read.
    if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(ayavx)"))) {
        return nullptr;
    }
    glib::GVariantPtr name(g_variant_get_child_value(variant, 0));
    glib::GVariantPtr arguments(g_variant_get_child_value(variant, 1));
    gint64 sender = 0;
    g_variant_get_child(variant, 2, "x", &sender);
    CefRefPtr<CefListValue> list = DecodeList(arguments.get());
    // A negative sender field is rejected, so bit 63 is never set in an accepted message.
    if (!list || sender < 0) {
        return nullptr;
    }
    // Bit 62 is split off: 4611686018427387909 decodes to frame id 5 with the user-event flag set.
    return CefProcessMessage::CreateReceived(TextOf(name.get()), list, sender & ~kSentInUserEvent,
                                             (sender & kSentInUserEvent) != 0);
}

}  // namespace cef_wire

// Writes the seeds of cef_message_fuzz: process messages serialised as the
// wire carries them, "(ayavx)" GVariants, valid ones, cut ones and hostile
// ones (lists nested past the wire's depth, long and invalid texts, values
// of types the wire does not use). Built and run by hand:
//   g++ fuzz/cef_message_seeds.cpp -o /tmp/cef_message_seeds $(pkg-config --cflags --libs glib-2.0)
//   /tmp/cef_message_seeds platform/cef/fuzz/corpus/cef_message_fuzz
#include <glib.h>
#include <cstdio>
#include <cstdlib>
#include <string>
// Takes ownership of v and writes the bytes of its normal form to dir/name. For valid-00 it also
// writes four prefixes of those bytes, cut-01 to cut-04, of size*k/5 bytes each: a 100-byte seed
// gives cuts of 20, 40, 60 and 80 bytes.
static void Write(const std::string& dir, const std::string& name, GVariant* v) {
    // Sinks the floating reference that P or g_variant_new_tuple returns, so the unref at the end
    // frees it.
    g_variant_ref_sink(v);
    // A new reference in serialised canonical form; it is released only after the cuts have been
    // written from it.
    GVariant* n = g_variant_get_normal_form(v);
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(g_variant_get_data(n), 1, g_variant_get_size(n), f);
    fclose(f);
    // truncated copies
    gsize size = g_variant_get_size(n);
    if (name == "valid-00") {
        for (int k = 1; k <= 4; ++k) {
            FILE* c = fopen((dir + "/cut-0" + std::to_string(k)).c_str(), "wb");
            fwrite(g_variant_get_data(n), 1, size * k / 5, c);
            fclose(c);
        }
    }
    g_variant_unref(n);
    g_variant_unref(v);
}
// Parses the text form against (ayavx). A text that does not parse prints its first 80 characters
// and the error, and ends the program with status 1.
static GVariant* P(const std::string& text) {
    GError* error = nullptr;
    GVariant* v =
        g_variant_parse(G_VARIANT_TYPE("(ayavx)"), text.c_str(), nullptr, nullptr, &error);
    if (!v) {
        fprintf(stderr, "%s: %s\n", text.substr(0, 80).c_str(), error->message);
        exit(1);
    }
    return v;
}
// Wraps <true> in depth layers of a variant holding an array of variants: Nest(1) is <[<true>]>
// and Nest(2) is <[<[<true>]>]>.
static std::string Nest(int depth) {
    std::string s = "<[<true>]>";
    for (int i = 1; i < depth; ++i) s = "<[" + s + "]>";
    return s;
}
int main(int, char** argv) {
    std::string d = argv[1];
    Write(d, "valid-00",
          P("(b'downloadObject', [<b'http://127.0.0.1/a.mr'>, <int32 5>, <true>, <2.5>, <()>], "
            "int64 0)"));
    Write(d, "valid-01", P("(b'Dialog1', @av [], int64 7)"));
    Write(d, "valid-02",
          P("(b'upgrzxinfo', [<[(b'key', <b'value'>), (b'n', <int32 -1>)]>, <(b'bin',)>], int64 "
            "-9223372036854775808)"));
    Write(d, "valid-03",
          P("(b'PayDialog', [<[<b'a'>, <[<int32 1>]>]>], int64 9223372036854775807)"));
    Write(d, "deep-48", P("(b'x', [" + Nest(47) + "], int64 0)"));
    Write(d, "deep-49", P("(b'x', [" + Nest(49) + "], int64 0)"));
    {
        GVariant* inner = g_variant_new_variant(g_variant_new_boolean(TRUE));
        // Each step puts the floating inner value into a one-element array of variants and boxes
        // that array in a variant, so each container takes ownership, up to the tuple.
        for (int i = 0; i < 300; ++i)
            inner = g_variant_new_variant(g_variant_new_array(G_VARIANT_TYPE_VARIANT, &inner, 1));
        GVariant* list = g_variant_new_array(G_VARIANT_TYPE_VARIANT, &inner, 1);
        GVariant* parts[] = {g_variant_new_bytestring("x"), list, g_variant_new_int64(0)};
        Write(d, "deep-300", g_variant_new_tuple(parts, 3));
    }
    Write(d, "long-string", P("(b'x', [<b'" + std::string(20000, 'x') + "'>], int64 0)"));
    Write(d, "long-name", P("(b'" + std::string(20000, 'n') + "', @av [], int64 0)"));
    std::string many = "(b'x', [";
    for (int i = 0; i < 2000; ++i)
        many += (i ? ", " : "") + std::string("<int32 ") + std::to_string(i) + ">";
    Write(d, "many-values", P(many + "], int64 0)"));
    Write(d, "bad-utf8-nul",
          P("(@ay [byte 0xff, 0x00, 0x41], [<@ay [byte 0xc0, 0xaf, 0x00, 0xed, 0xa0, 0x80]>, "
            "<[(@ay [byte 0x00], <@ay [byte 0xff]>)]>], int64 0)"));
    Write(d, "wrong-types",
          P("(b'x', [<uint32 5>, <'text'>, <@as ['a']>, <@a{sv} {}>, <int64 1>, <@mi nothing>], "
            "int64 0)"));
    Write(d, "nan-inf", P("(b'x', [<inf>, <-inf>, <nan>, <1.7976931348623157e308>], int64 0)"));
    return 0;
}

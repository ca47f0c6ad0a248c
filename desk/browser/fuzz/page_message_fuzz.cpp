// Messages as a web process may send them, after the wire decoder: their
// arguments go through the row checks of the message tables, the readers
// of the rows that take them as sent, the frame identifier of "JsInvoke2"
// and the call it builds, and the names a page's "downloadObject" proposes.
// What must hold: a row check that lets arguments through leaves its
// handler nothing to find missing; a frame identifier is a whole number or
// nothing; a call's texts stay string literals; a proposed name is a plain
// name.
//
// The input is the message as the wire carries it, "(ayavx)", either in
// GVariant's text form (the seeds, readable) or in its binary form.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/browser/js_invoke.h"
#include "desk/browser/message_table.h"
#include "desk/browser/page_download.h"
#include "platform/cef/common/wire.h"
#include "platform/glib/gobject_ptr.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The rows' signatures of the tables that read messages from pages and
// from the program (desk/browser): every shape a handler reads.
constexpr const char* kSignatures[] = {
    "S|S*",  "SS|S*", "I",   "|ss", "|sss",           "|s", "|i",
    "|isss", "|iss",  "|v*", "|S",  "|iissssssissii", "s",  "sibdl",
};

// What a row's handler reads once its check passed, by the kinds of the
// signature: a list where the row wants one, its first value of the kind.
void ReadAsChecked(const std::string& signature, CefRefPtr<CefListValue> arguments) {
    std::string kinds;
    for (char c : signature) {
        if (c != '|' && c != '*') {
            kinds += c;
        }
    }
    for (size_t i = 0; i < arguments->GetSize(); ++i) {
        const char kind = i < kinds.size() ? kinds[i] : kinds.back();
        const int at = static_cast<int>(i);
        if (kind == 'S' || kind == 'I' || kind == 'l') {
            CefRefPtr<CefListValue> list = arguments->GetList(at);
            Check(list != nullptr);
            if (kind == 'S') {
                Check(list->GetType(0) == VTYPE_STRING);
                list->GetString(0).ToString();
            } else if (kind == 'I') {
                Check(list->GetType(0) == VTYPE_INT);
            }
        } else if (kind == 's') {
            Check(arguments->GetType(at) == VTYPE_STRING);
        } else if (kind == 'i') {
            Check(arguments->GetType(at) == VTYPE_INT);
        }
    }
}

// What the page rows read, as sent: any index, any getter.
void ReadAsSent(CefRefPtr<CefListValue> arguments) {
    for (int i = -1; i <= static_cast<int>(arguments->GetSize()); ++i) {
        arguments->GetString(i).ToWString();
        arguments->GetInt(i);
        arguments->GetBool(i);
        arguments->GetDouble(i);
        if (CefRefPtr<CefListValue> list = arguments->GetList(i)) {
            list->GetString(0).ToString();
        }
    }
}

struct Call {
    CefRefPtr<CefListValue> arguments;
};

void CheckTables(CefRefPtr<CefListValue> arguments) {
    for (const char* signature : kSignatures) {
        MessageTable<Call> strict(ArgumentReading::kRefuseMisfits);
        bool handled = false;
        Check(strict.Add("m", signature, [&](const Call& call) {
            handled = true;
            ReadAsChecked(signature, call.arguments);
            return true;
        }));
        Check(strict.Dispatch("m", arguments, Call{arguments}) == true);
        Check(handled == ArgumentCheck(signature).Check(arguments).empty());

        MessageTable<Call> as_sent(ArgumentReading::kAsSent);
        handled = false;
        as_sent.Add("m", signature, [&](const Call& call) {
            handled = true;
            ReadAsSent(call.arguments);
            return false;
        });
        Check(as_sent.Dispatch("m", arguments, Call{arguments}) == false);
        Check(handled);
        Check(!as_sent.Dispatch("other", arguments, Call{arguments}).has_value());
    }
}

// The call text: the name, "(", single-quoted literals split by ",", ")".
// Inside a literal only an escaped quote may stand, no line end, no "<".
void CheckScript(const std::string& name, const std::string& script, size_t values) {
    Check(script.compare(0, name.size() + 1, name + "(") == 0);
    size_t at = name.size() + 1;
    for (size_t v = 0; v < values; ++v) {
        if (v > 0) {
            Check(script[at++] == ',');
        }
        Check(script[at++] == '\'');
        while (at < script.size() && script[at] != '\'') {
            const unsigned char c = static_cast<unsigned char>(script[at]);
            Check(c >= 0x20 && c != 0x7F && c != '<' && c != '>');
            Check(script.compare(at, 3, "\xE2\x80\xA8") != 0 &&
                  script.compare(at, 3, "\xE2\x80\xA9") != 0);
            at += c == '\\' ? 2 : 1;
        }
        Check(at < script.size());
        ++at;
    }
    Check(at + 1 == script.size() && script[at] == ')');
}

void CheckJsInvoke2(CefRefPtr<CefListValue> arguments) {
    if (!ArgumentCheck("SS|S*").Check(arguments).empty()) {
        return;
    }
    std::vector<std::string> texts;
    for (size_t i = 0; i < arguments->GetSize(); ++i) {
        texts.push_back(arguments->GetList(static_cast<int>(i))->GetString(0).ToString());
    }
    const std::vector<std::string> values(texts.begin() + 2, texts.end());
    const std::string script = OslTools::JsInvoke::BuildInvokeScript(texts[0], values);
    if (!script.empty()) {
        CheckScript(texts[0], script, values.size());
    }
    const std::string& frame = texts[1];
    if (std::optional<int64_t> id = OslTools::JsInvoke::ParseFrameId(frame)) {
        Check(!frame.empty() && frame.find('\0') == std::string::npos);
        Check(std::strtoll(frame.c_str(), nullptr, 10) == *id);
    }
}

bool IsPlainName(const std::wstring& name) {
    return name.find(L'/') == std::wstring::npos && name.find(L'\\') == std::wstring::npos &&
           name.find(L"..") == std::wstring::npos;
}

// "downloadObject" (address, name), read as the page row reads it.
void CheckDownloadArguments(CefRefPtr<CefListValue> arguments) {
    const std::wstring url = arguments->GetString(0).ToWString();
    const std::wstring name = arguments->GetString(1).ToWString();
    ChooseBrowserDownloadRoute(url);
    const std::wstring proposed = ProposedResourceName(url);
    Check(proposed.size() <= 259 && IsPlainName(proposed));
    Check(IsPlainName(StripPathParts(name)));
}

CefRefPtr<CefProcessMessage> Decode(const std::string& bytes) {
    glib::GVariantPtr variant;
    const std::string text = bytes.substr(0, bytes.find('\0'));
    if (text.size() == bytes.size()) {
        variant = glib::AdoptVariant(
            g_variant_parse(G_VARIANT_TYPE("(ayavx)"), text.c_str(), nullptr, nullptr, nullptr));
    }
    if (!variant) {
        glib::GBytesPtr data(g_bytes_new(bytes.data(), bytes.size()));
        variant = glib::AdoptVariant(
            g_variant_new_from_bytes(G_VARIANT_TYPE("(ayavx)"), data.get(), FALSE));
    }
    return cef_wire::DecodeMessage(variant.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CefRefPtr<CefProcessMessage> message =
        Decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!message) {
        return 0;
    }
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    CheckTables(arguments);
    CheckJsInvoke2(arguments);
    CheckDownloadArguments(arguments);
    return 0;
}

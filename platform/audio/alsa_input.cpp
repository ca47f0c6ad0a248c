/*
 * Opens the capture PCM named by the "audio_input" setting ("default" when empty) without
 * blocking, and sends ALSA library messages to the debug output. Routing is installed once, before
 * the first open. CardOf, FileInputBytes and NeedsPacing inspect an opened PCM. FileInputBytes
 * reads ALSA's configuration for the file a file-plugin PCM takes its input from and returns that
 * file's size.
 */
#include "platform/audio/alsa_input.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/win/debug.h"
#include "platform/win/settings.h"
#include "platform/win/utf8.h"

namespace win::audio {

namespace {

void ForwardAlsaMessage(const char* file, int line, const char* function, int error,
                        const char* format, ...) {
    (void)file;
    (void)line;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf truncates at 511 bytes plus the terminator.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // ALSA may pass a null function name.
    std::string message = std::string("ALSA: ") + (function ? function : "") + ": " + text;
    if (error != 0) {
        message += std::string(" (") + snd_strerror(error) + ")";
    }
    message += "\n";
    win::OutputDebugString(utf8::Decode(message));
}

// The input definition of a PCM of ALSA's configuration: its "infile"
// string when the definition is a file plugin, else empty.
std::string ConfiguredInputFile(const std::string& name) {
    snd_config_t* top = nullptr;
    // Takes a reference to the global configuration; it is released below on every path past this
    // check.
    if (snd_config_update_ref(&top) < 0) {
        return {};
    }
    std::string path;
    snd_config_t* definition = nullptr;
    // The found definition is a new node owned by the caller, hence the snd_config_delete.
    if (snd_config_search_definition(top, "pcm", name.c_str(), &definition) >= 0) {
        snd_config_t* node = nullptr;
        const char* type = nullptr;
        const char* infile = nullptr;
        if (snd_config_search(definition, "type", &node) >= 0 &&
            snd_config_get_string(node, &type) >= 0 && std::strcmp(type, "file") == 0 &&
            snd_config_search(definition, "infile", &node) >= 0 &&
            snd_config_get_string(node, &infile) >= 0) {
            // Copied before the definition is deleted, since infile points into it.
            path = infile;
        }
        snd_config_delete(definition);
    }
    snd_config_unref(top);
    return path;
}

}  // namespace

void RouteAlsaMessages() {
    static std::once_flag once;
    // Later calls do nothing, so every opener may call this.
    std::call_once(once, [] { snd_lib_error_set_handler(ForwardAlsaMessage); });
}

std::string InputPcmName() {
    std::string name = mirel::GetSetting("audio_input", "");
    return name.empty() ? "default" : name;
}

PcmPtr OpenInputPcm(int* error) {
    RouteAlsaMessages();
    snd_pcm_t* pcm = nullptr;
    const int result =
        snd_pcm_open(&pcm, InputPcmName().c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error) {
        *error = result;
    }
    // On failure the result is null, and *error, when asked for, holds ALSA's negative code.
    return PcmPtr(result < 0 ? nullptr : pcm);
}

int CardOf(snd_pcm_t* pcm) {
    snd_pcm_info_t* info = nullptr;
    if (snd_pcm_info_malloc(&info) < 0) {
        return -1;
    }
    const int card = snd_pcm_info(pcm, info) < 0 ? -1 : snd_pcm_info_get_card(info);
    snd_pcm_info_free(info);
    return card;
}

long long FileInputBytes(snd_pcm_t* pcm, const std::string& name) {
    // -1 for any other PCM type, a definition without a string infile, or a file that stat cannot
    // reach.
    if (snd_pcm_type(pcm) != SND_PCM_TYPE_FILE) {
        return -1;
    }
    const std::string path = ConfiguredInputFile(name);
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<long long>(status.st_size);
}

bool NeedsPacing(snd_pcm_t* pcm) {
    const snd_pcm_type_t type = snd_pcm_type(pcm);
    // True only for the file and null PCM types.
    return type == SND_PCM_TYPE_FILE || type == SND_PCM_TYPE_NULL;
}

}  // namespace win::audio

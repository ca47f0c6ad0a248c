/*
 * Small helpers for download tasks: the current local time as text, URL escaping of a few
 * characters, and the text that names a failed task.
 */
#include "desk/transfer/download_task.h"

#include <ctime>

std::string GetNowTimeString() {
    char buffer[64] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text ends with a space; if it does not fit in the buffer, strftime writes nothing and
    // the result is empty.
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %X ", &local);
    return buffer;
}

std::string UrlEncode(std::string text) {
    std::string out;
    out.reserve(text.size());
    // Only the eight characters below are escaped, each byte once: "a b/c" becomes "a%20b%2Fc".
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '+':
                out += "%2B";
                break;
            case '/':
                out += "%2F";
                break;
            case '?':
                out += "%3F";
                break;
            case ' ':
                out += "%20";
                break;
            case '#':
                out += "%23";
                break;
            case '&':
                out += "%26";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string FailureNoticeText(const DownloadTaskInfo& task) {
    // With a cause "timeout" and a name "x.zip", this gives "timeout(x.zip)"; with no cause, just
    // the name.
    return task.cause.empty() ? task.name : task.cause + "(" + task.name + ")";
}

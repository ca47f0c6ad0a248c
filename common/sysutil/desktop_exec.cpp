/*
 * Escapes strings for a desktop entry's Exec key and for string values.
 */
#include "common/sysutil/desktop_exec.h"

std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // With argument a$b%c the result is "a\$b%%c".
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + '"';
}

std::string EscapeEntryValue(const std::string& value) {
    // Every byte not listed is copied as it is, so multi-byte UTF-8 passes through.
    std::string escaped;
    for (char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

#pragma once

// Process messages taken by name from a table. A row is the message's exact
// name (letter case counts), what its arguments must look like, and the
// handler that acts on it. The page messages of the program's browsers and
// the program's messages to the pages (in the web processes) are taken this
// way, so a new message is a new row.
//
// How the arguments are read depends on who sends them (ArgumentReading).
// The program's own messages between its processes are checked before a
// handler sees them: one that fails its row's check is refused with a log
// line and goes no further. What pages send is read as it comes: a value
// that is missing or of another kind reads as empty or 0, and values beyond
// the row's are not read. A name without a row is left to whoever comes
// after the table.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cef/cef_values.h"

// What a row expects of the arguments, one letter per argument:
//   s text   i whole number   b true or false   d number (whole or not)
//   l list   S list whose first value is a text
//   I list whose first value is a whole number   v any value
// A "|" marks where the optional arguments begin (a handler reads missing
// ones as empty or 0); a final "*" lets any number more of the last kind
// follow. "sss": three texts; "|ii": up to two whole numbers; "S|S*": one
// or more lists holding a text; "|v*": anything.
class ArgumentCheck {
public:
    explicit ArgumentCheck(std::string_view signature);

    // False for a signature that breaks the rules above.
    bool valid() const { return valid_; }
    // Empty when the arguments fit; otherwise what does not.
    std::string Check(CefRefPtr<CefListValue> arguments) const;

private:
    std::string kinds_;
    size_t required_ = 0;
    bool more_ = false;
    bool valid_ = false;
};

// Logs the refusal of a message whose arguments failed its row's check.
void LogRefusedMessage(const std::string& name, const std::string& reason);
// Traces a page's arguments that do not fit their row (they are read as
// empty or 0 all the same).
void TraceMisfitMessage(const std::string& name, const std::string& reason);

enum class ArgumentReading {
    // The program's own messages: a misfit is a fault or a forgery, and the
    // row's handler would read what is not there. Refused.
    kRefuseMisfits,
    // What pages send: read as the list reads, a missing value or one of
    // another kind as an empty text, 0 or no list, and values beyond the
    // row's left unread. A page that sends null for a field it does not use
    // still gets its message through; where a value names a file, an
    // address or a path, the code it is handed to checks it.
    kAsSent,
};

template <typename Call>
class MessageTable {
public:
    // Acts on a message; true when the message is taken (nothing after the
    // table sees it). Under kRefuseMisfits the arguments have passed the
    // row's check; under kAsSent the handler reads them through the list's
    // getters, which answer a misfit with an empty value.
    using Handler = std::function<bool(const Call&)>;

    explicit MessageTable(ArgumentReading reading = ArgumentReading::kRefuseMisfits)
        : reading_(reading) {}

    // Adds a row; false (and nothing added) for a name already in the
    // table or a signature that does not parse.
    bool Add(const std::string& name, std::string_view signature, Handler handler) {
        ArgumentCheck check(signature);
        if (!check.valid() || !handler || rows_.count(name) != 0) {
            return false;
        }
        rows_.emplace(name, Row{std::move(check), std::move(handler)});
        return true;
    }

    bool Has(const std::string& name) const { return rows_.count(name) != 0; }

    // Nothing when no row has the name. Otherwise whether the message is
    // taken: the handler's answer, or true for a refused message.
    std::optional<bool> Dispatch(const std::string& name, CefRefPtr<CefListValue> arguments,
                                 const Call& call) const {
        auto row = rows_.find(name);
        if (row == rows_.end()) {
            return std::nullopt;
        }
        std::string reason = row->second.check.Check(arguments);
        if (!reason.empty()) {
            if (reading_ == ArgumentReading::kRefuseMisfits) {
                LogRefusedMessage(name, reason);
                return true;
            }
            TraceMisfitMessage(name, reason);
        }
        return row->second.handler(call);
    }

private:
    struct Row {
        ArgumentCheck check;
        Handler handler;
    };
    ArgumentReading reading_;
    std::map<std::string, Row> rows_;
};

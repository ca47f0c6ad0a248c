// The older versions' message-centre file, an INI file of three sections
// of numbered keys ([ShowTime] TimeN, [ShowInfo] InfoN, [ShowUserId] UserN,
// N from 1 to [ShowTime] totle), carried over into the XML store once.

#include <cwctype>
#include <set>
#include <string>

#include "common/logger/logger.h"
#include "common/sysutil/text_conversion.h"
#include "desk/core/messages/message_store.h"
#include "desk/core/messages/store_document.h"
#include "desk/core/messages/store_files.h"
#include "platform/win/files.h"
#include "platform/win/ini_document.h"

namespace {

using message_store::Opened;

// The older versions read each value into a fixed buffer: dates and ids of
// up to 259 characters, texts re-read in larger buffers up to 2339.
constexpr std::size_t kMaxDateOrId = 259;
constexpr std::size_t kMaxText = 2339;

struct NumberedKeys {
    const wchar_t* section;
    const wchar_t* prefix;
};
constexpr NumberedKeys kTime{L"ShowTime", L"Time"};
constexpr NumberedKeys kInfo{L"ShowInfo", L"Info"};
constexpr NumberedKeys kUser{L"ShowUserId", L"User"};

// The number N of a key "<prefix>N" (prefix without regard to case, N
// written as the older versions wrote it), or 0.
int KeyNumber(const std::wstring& key, const std::wstring& prefix) {
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 9) {
        return 0;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(key[i]) != std::towlower(prefix[i])) {
            return 0;
        }
    }
    const std::wstring digits = key.substr(prefix.size());
    if (digits[0] == L'0') {
        return 0;
    }
    int number = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') {
            return 0;
        }
        number = number * 10 + (c - L'0');
    }
    return number;
}

// The entries 1..count that have a key in any of the three sections: a
// count larger than the file never makes the conversion walk numbers that
// name nothing.
std::set<int> EntryNumbers(const win::ini::Document& ini, int count) {
    std::set<int> numbers;
    for (const NumberedKeys& keys : {kTime, kInfo, kUser}) {
        for (const std::wstring& key : ini.KeyNames(keys.section)) {
            int n = KeyNumber(key, keys.prefix);
            if (n >= 1 && n <= count) {
                numbers.insert(n);
            }
        }
    }
    return numbers;
}

std::string Value(const win::ini::Document& ini, const NumberedKeys& keys, int n,
                  std::size_t max_length) {
    std::wstring value =
        ini.Get(keys.section, keys.prefix + std::to_wstring(n)).value_or(std::wstring());
    if (value.size() > max_length) {
        value.resize(max_length);
    }
    return WideToUtf8(value);
}

int LeadingInt(const std::wstring& text) {
    long value = std::wcstol(text.c_str(), nullptr, 10);
    return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value < 0 ? 0 : value);
}

}  // namespace

bool MigrateShowMessageIni(const std::string& ini_path, const std::string& xml_path,
                           const std::string& current_user) {
    std::string bytes;
    switch (message_store::ReadStoreFile(ini_path, &bytes)) {
        case Opened::kNone:
            return true;
        case Opened::kUnreadable:
            return false;
        case Opened::kRead:
            break;
    }
    const win::ini::Document ini = win::ini::Document::Parse(bytes);
    const int count = LeadingInt(ini.Get(kTime.section, L"totle").value_or(L"0"));
    const std::set<int> numbers = EntryNumbers(ini, count);
    if (!numbers.empty()) {
        TiXmlDocument doc;
        const Opened opened = message_store::OpenStore(xml_path, &doc);
        if (opened == Opened::kUnreadable) {
            return false;
        }
        if (opened == Opened::kNone) {
            message_store::NewStore(&doc);
        }
        TiXmlElement* all = message_store::AllUserOf(&doc, true);
        for (int n : numbers) {
            std::string user = Value(ini, kUser, n, kMaxDateOrId);
            message_store::AppendNotice(all, user.empty() ? current_user : user, kPlainNotice,
                                        Value(ini, kTime, n, kMaxDateOrId),
                                        Value(ini, kInfo, n, kMaxText));
        }
        if (!message_store::SaveStore(xml_path, doc)) {
            return false;  // the INI file stays for the next try
        }
    }
    if (!win::DeleteFile(win::FromSystemPath(ini_path))) {
        LogWarn(GetLogger(L"MirelDesk"), L"%ls was carried over but cannot be deleted (error %lu)",
                win::FromSystemPath(ini_path).c_str(),
                static_cast<unsigned long>(win::GetLastError()));
    }
    return true;
}

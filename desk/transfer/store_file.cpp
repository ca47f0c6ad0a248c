#include "desk/transfer/store_file.h"

#include "desk/app/logger/logger.h"
#include "platform/win/files.h"

namespace {

CLogger* Log() {
    return GetLogger(L"MirelDesk");
}

StoreOpened SetAside(const std::wstring& path, const StoreFileKind& kind, const wchar_t* why) {
    const std::wstring aside = path + L".broken";
    if (!win::MoveFileEx(path, aside, win::MOVEFILE_REPLACE_EXISTING)) {
        LogError(Log(), L"%ls %ls %ls and cannot be moved aside (error %lu)", kind.label,
                 path.c_str(), why, static_cast<unsigned long>(win::GetLastError()));
        return StoreOpened::kUnreadable;
    }
    LogWarn(Log(), L"%ls %ls %ls; moved to %ls, a new one is started", kind.label, path.c_str(),
            why, aside.c_str());
    return StoreOpened::kSetAside;
}

}  // namespace

StoreOpened OpenStoreFile(const std::wstring& path, const StoreFileKind& kind, TiXmlDocument* doc) {
    win::FileAttributeData data;
    if (!win::GetFileAttributesEx(path, &data)) {
        const win::DWORD error = win::GetLastError();
        return error == win::ERROR_FILE_NOT_FOUND || error == win::ERROR_PATH_NOT_FOUND
                   ? StoreOpened::kMissing
                   : StoreOpened::kUnreadable;
    }
    if (data.attributes & win::FILE_ATTRIBUTE_DIRECTORY) {
        return SetAside(path, kind, L"is a folder");
    }
    if (data.size > kind.maxBytes) {
        return SetAside(path, kind, L"is too large");
    }
    std::string bytes;
    if (!win::ReadWholeFile(path, &bytes)) {
        LogError(Log(), L"%ls %ls cannot be read (error %lu)", kind.label, path.c_str(),
                 static_cast<unsigned long>(win::GetLastError()));
        return StoreOpened::kUnreadable;
    }
    doc->Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc->Error() || bytes.find('\0') != std::string::npos) {
        return SetAside(path, kind, L"does not parse");
    }
    TiXmlElement* root = doc->FirstChildElement(kind.root);
    if (!root || !root->FirstChildElement()) {
        return SetAside(path, kind, L"has no records");
    }
    return StoreOpened::kRead;
}

bool WriteStoreFile(const std::wstring& path, const StoreFileKind& kind, const TiXmlDocument& doc) {
    const size_t slash = path.rfind(L'/');
    if (slash != std::wstring::npos && slash > 0 &&
        !win::CreateDirectoryTree(path.substr(0, slash))) {
        LogError(Log(), L"%ls folder of %ls cannot be made (error %lu)", kind.label, path.c_str(),
                 static_cast<unsigned long>(win::GetLastError()));
        return false;
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    if (!win::WriteFileAtomic(path, printer.Str())) {
        LogError(Log(), L"%ls %ls cannot be written (error %lu)", kind.label, path.c_str(),
                 static_cast<unsigned long>(win::GetLastError()));
        return false;
    }
    return true;
}

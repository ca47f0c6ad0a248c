#pragma once

// The one way the program reads and writes its XML stores (the download
// and upload lists, the message store): bounded reading, a broken file moved
// aside without losing an earlier one, writes in one step, and the user told
// when a store had to be set aside or cannot be saved.
//
// Reading takes only a plain file of the user's (a link, a pipe, a device
// or a folder in its place is no store), stops at the store's size limit
// while it reads, and hands TinyXML only a file in the form the stores are
// written in and nested no deeper than kMaxStoreDepth (store_xml.h): no file
// on disk can make the parse crash or hang.

#include <tinyxml.h>

#include <cstddef>
#include <functional>
#include <string>

namespace xml_store {

struct StoreKind {
    const wchar_t* label;  // for the log: "download store"
    const wchar_t* title;  // for the user: "下载列表"
    std::size_t max_bytes;
    TiXmlEncoding encoding;  // how TinyXML reads it
};

enum class Opened {
    kMissing,     // no file
    kRead,        // *doc holds the store
    kSetAside,    // the file was no store and has been moved aside
    kUnreadable,  // a file is there but cannot be read (or moved aside): left alone
};

// Reads the store file's bytes. A file that cannot be a store (a link, a
// folder, a pipe or device, larger than the kind's limit) is moved aside
// (SetStoreAside).
Opened ReadStoreBytes(const std::wstring& path, const StoreKind& kind, std::string* bytes);
// Reads the store file into *doc. A file that is no store (as above, or not
// store XML, or nested too deep) is moved aside.
Opened OpenStore(const std::wstring& path, const StoreKind& kind, TiXmlDocument* doc);

// Moves the file to "<file>.broken", or "<file>.broken.1", ".2", ... when
// that is taken, so no earlier one is ever replaced; logs why and tells the
// user. kSetAside when it moved, kUnreadable when it could not.
Opened SetStoreAside(const std::wstring& path, const StoreKind& kind, const wchar_t* why);
// A store whose document, with a change, would print past the kind's limit
// although its file was read within it (values of control characters print
// six times their size): copies the file aside under the same names, before
// the caller replaces it with what does fit, so the file is never without a
// store and nothing it held is lost. Logs and tells the user; false when no
// copy could be made (the caller then writes nothing).
bool CopyStoreAside(const std::wstring& path, const StoreKind& kind);

// Makes the folder when missing, then replaces the file in one step. A
// document that prints past the kind's limit is not written (nor printed
// further than the limit), since it could not be read back: the file keeps
// what it had. A failure is logged, and the user told (once, until a write
// of that store succeeds again).
bool WriteStore(const std::wstring& path, const StoreKind& kind, const TiXmlDocument& doc);

// What the user is told about a store.
struct StoreNotice {
    enum Kind {
        kSetAside,  // no store: moved aside
        kNotSaved,  // cannot be written
        kDiskFull,  // cannot be written: no room left on its disk
        kFull,      // a change would take it past its limit: not saved
    } kind;
    std::wstring title;  // the store's title
    std::wstring path;   // the store's file
    std::wstring aside;  // where it went (kSetAside)
    // Why it was set aside: not for damage when it is too large to be read,
    // or held what cannot be written back within the size it is read at.
    enum Cause { kDamaged, kTooLarge, kTooLargeWrittenBack } cause = kDamaged;

    // The text shown to the user.
    std::wstring Text() const;
};

// Why the store cannot be saved: true, with the reason the user was told,
// while its last write failed (until one succeeds again).
bool UnsavedBecause(const std::wstring& path, StoreNotice::Kind* why);

// Where notices go; they may come from any thread. Without a sink (the
// default) they are only logged.
void SetStoreNoticeSink(std::function<void(const StoreNotice&)> sink);

}  // namespace xml_store

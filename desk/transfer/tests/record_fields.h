#pragma once

// Every field of a download record, through the store's list of them
// (kStoredDownloadFields): a test that fills and compares the fields with
// these covers a field added to the record without a change of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "desk/transfer/download_store.h"

namespace transfer_test {

namespace record_fields {

// A value of the field's own for `round` (1 or 2) and its place `n`.
inline void Give(std::string* text, const StoredDownloadField& field, int round, int) {
    *text = std::string(field.attribute) + " " + std::to_string(round);
}
// A percent below 100: the record stays unfinished.
inline void Give(double* percent, const StoredDownloadField&, int round, int n) {
    *percent = round * 30 + n;
}
inline void Give(int32_t* number, const StoredDownloadField&, int round, int n) {
    *number = round * 100 + n;
}
// Past 2 GiB.
inline void Give(int64_t* number, const StoredDownloadField&, int round, int n) {
    *number = (int64_t{round} << 32) + n;
}

// The field's value as the store's text is expected to hold it.
inline std::string Text(const std::string& text) {
    return text;
}
template <typename Number>
std::string Text(Number number) {
    return std::to_string(static_cast<long long>(number));
}

}  // namespace record_fields

// Every field but the key (name and folder) gets a value of its own for
// `round`; two rounds differ in every such field.
inline void FillStoredFields(DownloadRecord* record, int round) {
    int n = 0;
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        ++n;
        if (field.use != StoredDownloadField::kKey) {
            std::visit(
                [&](auto member) { record_fields::Give(&(record->*member), field, round, n); },
                field.member);
        }
    }
}

// `to` takes the one field of `from`.
inline void CopyField(const StoredDownloadField& field, const DownloadRecord& from,
                      DownloadRecord* to) {
    std::visit([&](auto member) { to->*member = from.*member; }, field.member);
}

// Every field equal (but for those the loader makes itself, when `as_loaded`).
inline void ExpectSameFields(const DownloadRecord& expected, const DownloadRecord& actual,
                             bool as_loaded = false) {
    for (const StoredDownloadField& field : kStoredDownloadFields) {
        if (as_loaded && field.use == StoredDownloadField::kNotLoaded) {
            continue;
        }
        std::visit(
            [&](auto member) { EXPECT_EQ(actual.*member, expected.*member) << field.attribute; },
            field.member);
    }
}

// The attribute as the store's text holds it for the record: `文件名="..."`.
inline std::string StoredAttribute(const StoredDownloadField& field, const DownloadRecord& record) {
    return std::visit(
        [&](auto member) {
            return std::string(field.attribute) + "=\"" + record_fields::Text(record.*member) +
                   "\"";
        },
        field.member);
}

}  // namespace transfer_test

#pragma once

// Values carried by process messages: lists, dictionaries and binary blobs
// holding null, bool, int, double, string, binary, dictionary or list.
//
// A container that receives another container owns it from then on; one that
// is already owned elsewhere, or that would come to contain itself, is copied
// instead, so a value tree never has cycles. Values of a received message are
// read-only. None of these objects is locked: use one from one thread at a
// time.

#include <cstddef>
#include <map>
#include <variant>
#include <vector>

#include "platform/cef/cef_types.h"

class CefBinaryValue;
class CefDictionaryValue;
class CefListValue;

namespace cef_values {

// One element of a list or dictionary.
using Value = std::variant<std::monostate, bool, int, double, CefString, CefRefPtr<CefBinaryValue>,
                           CefRefPtr<CefDictionaryValue>, CefRefPtr<CefListValue>>;

CefValueType TypeOf(const Value& value);

// Common part of the containers: ownership and the read-only flag.
class Node {
public:
    bool IsOwned() const { return owner_ != nullptr; }
    bool IsReadOnly() const { return read_only_; }
    const Node* owner() const { return owner_; }

protected:
    friend class Container;
    const Node* owner_ = nullptr;
    bool read_only_ = false;
};

}  // namespace cef_values

class CefBinaryValue : public CefBase, public cef_values::Node {
public:
    static CefRefPtr<CefBinaryValue> Create(const void* data, size_t data_size);

    bool IsValid() { return true; }
    bool IsOwned() { return Node::IsOwned(); }
    CefRefPtr<CefBinaryValue> Copy();
    size_t GetSize() { return data_.size(); }
    // Copies up to buffer_size bytes from data_offset; returns the count copied.
    size_t GetData(void* buffer, size_t buffer_size, size_t data_offset);
    const std::vector<unsigned char>& bytes() const { return data_; }

private:
    explicit CefBinaryValue(std::vector<unsigned char> data) : data_(std::move(data)) {}
    std::vector<unsigned char> data_;
    IMPLEMENT_REFCOUNTING(CefBinaryValue);
};

class CefDictionaryValue : public CefBase, public cef_values::Node {
public:
    typedef std::vector<CefString> KeyList;

    static CefRefPtr<CefDictionaryValue> Create();

    bool IsValid() { return true; }
    bool IsOwned() { return Node::IsOwned(); }
    bool IsReadOnly() { return Node::IsReadOnly(); }
    CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children = false);
    size_t GetSize() { return values_.size(); }
    bool Clear();
    bool HasKey(const CefString& key) { return values_.count(key) != 0; }
    bool GetKeys(KeyList& keys);
    bool Remove(const CefString& key);
    CefValueType GetType(const CefString& key);
    bool GetBool(const CefString& key);
    int GetInt(const CefString& key);
    double GetDouble(const CefString& key);
    CefString GetString(const CefString& key);
    CefRefPtr<CefBinaryValue> GetBinary(const CefString& key);
    CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key);
    CefRefPtr<CefListValue> GetList(const CefString& key);
    bool SetNull(const CefString& key);
    bool SetBool(const CefString& key, bool value);
    bool SetInt(const CefString& key, int value);
    bool SetDouble(const CefString& key, double value);
    bool SetString(const CefString& key, const CefString& value);
    bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value);
    bool SetList(const CefString& key, CefRefPtr<CefListValue> value);

    // For the layer: raw access and marking a received tree read-only.
    const std::map<CefString, cef_values::Value>& values() const { return values_; }
    void MarkReadOnly();
    ~CefDictionaryValue() override;

private:
    CefDictionaryValue() = default;
    bool Put(const CefString& key, cef_values::Value value);
    const cef_values::Value* Find(const CefString& key) const;
    std::map<CefString, cef_values::Value> values_;
    IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};

class CefListValue : public CefBase, public cef_values::Node {
public:
    // No list grows beyond this many elements: a larger size is refused.
    static constexpr size_t kMaxSize = size_t{1} << 24;

    static CefRefPtr<CefListValue> Create();

    bool IsValid() { return true; }
    bool IsOwned() { return Node::IsOwned(); }
    bool IsReadOnly() { return Node::IsReadOnly(); }
    CefRefPtr<CefListValue> Copy();
    // Grows with nulls or shrinks to `size` elements.
    bool SetSize(size_t size);
    size_t GetSize() { return values_.size(); }
    bool Clear();
    bool Remove(int index);
    CefValueType GetType(int index);
    // Reading an element that is missing or of another type gives false, 0,
    // 0.0, an empty string or none; GetDouble also reads an int.
    bool GetBool(int index);
    int GetInt(int index);
    double GetDouble(int index);
    CefString GetString(int index);
    CefRefPtr<CefBinaryValue> GetBinary(int index);
    CefRefPtr<CefDictionaryValue> GetDictionary(int index);
    CefRefPtr<CefListValue> GetList(int index);
    // Setting past the end grows the list with nulls.
    bool SetNull(int index);
    bool SetBool(int index, bool value);
    bool SetInt(int index, int value);
    bool SetDouble(int index, double value);
    bool SetString(int index, const CefString& value);
    bool SetBinary(int index, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(int index, CefRefPtr<CefDictionaryValue> value);
    bool SetList(int index, CefRefPtr<CefListValue> value);

    const std::vector<cef_values::Value>& values() const { return values_; }
    void MarkReadOnly();
    ~CefListValue() override;

private:
    CefListValue() = default;
    bool Put(int index, cef_values::Value value);
    const cef_values::Value* At(int index) const;
    std::vector<cef_values::Value> values_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};

/*
 * Implements the value tree of lists, dictionaries and binaries. Every store goes through Put,
 * which uses Container::Adopt to take over a free container, or to copy one that has an owner or
 * would close a cycle, and records the new owner. Disown clears that link when an element is
 * removed, replaced, cut off or its container is destroyed. Copy builds an independent deep copy
 * whose children name the copy as owner, and MarkReadOnly freezes a whole subtree with no way
 * back, while copies start writable.
 */
#include "platform/cef/cef_values.h"

#include <cstring>

namespace cef_values {

CefValueType TypeOf(const Value& value) {
    // Relies on the order of the Value alternatives, index 0 being std::monostate up to 7 for the
    // list, so reordering the variant means changing this switch. Only a valueless variant reaches
    // VTYPE_INVALID.
    switch (value.index()) {
        case 0:
            return VTYPE_NULL;
        case 1:
            return VTYPE_BOOL;
        case 2:
            return VTYPE_INT;
        case 3:
            return VTYPE_DOUBLE;
        case 4:
            return VTYPE_STRING;
        case 5:
            return VTYPE_BINARY;
        case 6:
            return VTYPE_DICTIONARY;
        case 7:
            return VTYPE_LIST;
    }
    return VTYPE_INVALID;
}

// Ownership bookkeeping shared by lists and dictionaries.
class Container {
public:
    // Walks up the owner_ links starting at node itself. Storing list A into its own child B walks
    // B then A, finds A and returns true. The walk ends because the links never form a cycle.
    static bool IsSelfOrAncestor(const Node* candidate, const Node* node) {
        for (const Node* n = node; n; n = n->owner_) {
            if (n == candidate) {
                return true;
            }
        }
        return false;
    }

    // Calls f with the value when it holds a container (binary, dictionary or
    // list, possibly null); does nothing for the plain alternatives.
    template <typename F>
    static void ForContainer(Value& value, F f) {
        std::visit(
            [&f](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, CefRefPtr<CefBinaryValue>> ||
                              std::is_same_v<T, CefRefPtr<CefDictionaryValue>> ||
                              std::is_same_v<T, CefRefPtr<CefListValue>>) {
                    f(v);
                }
            },
            value);
    }

    // What `parent` stores for `value`: the value itself when it is free, a
    // copy when another container owns it or when storing it would make a
    // cycle; null for a missing container.
    static Value Adopt(const Node* parent, Value value) {
        // A null container pointer is stored as std::monostate, so SetList with no list stores
        // VTYPE_NULL and a stored container alternative never holds a null pointer.
        bool missing = false;
        ForContainer(value, [&](auto& v) {
            if (!v) {
                missing = true;
                return;
            }
            // An owned container is copied rather than taken, so its earlier owner keeps it and
            // the caller's pointer still names the original, not what got stored. The cycle test
            // also catches a free container being stored into itself, since node itself is
            // checked.
            if (v->owner_ || IsSelfOrAncestor(v.get(), parent)) {
                v = v->Copy();
            }
            // Binaries get an owner as well, so a binary stored in one container is copied when
            // stored in a second one.
            v->owner_ = parent;
        });
        return missing ? Value(std::monostate{}) : value;
    }

    // The container no longer holds `value`.
    static void Disown(Value& value) {
        // Only the link is cleared; a child still referenced elsewhere becomes free and can then
        // be stored again without a copy.
        ForContainer(value, [](auto& v) {
            if (v) {
                v->owner_ = nullptr;
            }
        });
    }

    // Each container alternative is copied recursively through its own Copy, and plain
    // alternatives by the variant copy. The null check is left out because stored values have
    // passed through Adopt.
    static Value DeepCopy(const Node* parent, const Value& value) {
        Value copy = value;
        ForContainer(copy, [parent](auto& v) {
            v = v->Copy();
            v->owner_ = parent;
        });
        return copy;
    }

    static void SetReadOnly(Node* node) { node->read_only_ = true; }
};

}  // namespace cef_values

using cef_values::Container;
using cef_values::Value;

// ---------------------------------------------------------------------------

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
    // Null with a nonzero size gives no value; null with zero size gives an empty binary.
    if (!data && data_size) {
        return nullptr;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    return new CefBinaryValue(std::vector<unsigned char>(bytes, bytes + data_size));
}

CefRefPtr<CefBinaryValue> CefBinaryValue::Copy() {
    // The copy has no owner, so it can be stored once without a further copy.
    return new CefBinaryValue(data_);
}

size_t CefBinaryValue::GetData(void* buffer, size_t buffer_size, size_t data_offset) {
    // An offset at or past the end copies nothing. Example: with 10 bytes, offset 6 and an 8-byte
    // buffer, 4 bytes are copied and 4 is returned.
    if (!buffer || data_offset >= data_.size()) {
        return 0;
    }
    size_t count = std::min(buffer_size, data_.size() - data_offset);
    std::memcpy(buffer, data_.data() + data_offset, count);
    return count;
}

// ---------------------------------------------------------------------------

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
    return new CefDictionaryValue();
}

// Children that outlive this dictionary through other references stop naming it as their owner.
CefDictionaryValue::~CefDictionaryValue() {
    for (auto& [key, value] : values_) {
        Container::Disown(value);
    }
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Copy(bool exclude_empty_children) {
    CefRefPtr<CefDictionaryValue> copy = new CefDictionaryValue();
    for (const auto& [key, value] : values_) {
        // Only direct children with no elements are skipped: DeepCopy calls Copy without the flag,
        // so empty dictionaries or lists nested deeper are still copied.
        if (exclude_empty_children) {
            if (auto* d = std::get_if<CefRefPtr<CefDictionaryValue>>(&value);
                d && (*d)->GetSize() == 0) {
                continue;
            }
            if (auto* l = std::get_if<CefRefPtr<CefListValue>>(&value); l && (*l)->GetSize() == 0) {
                continue;
            }
        }
        copy->values_.emplace(key, Container::DeepCopy(copy.get(), value));
    }
    return copy;
}

bool CefDictionaryValue::Clear() {
    if (read_only_) {
        return false;
    }
    for (auto& [key, value] : values_) {
        Container::Disown(value);
    }
    values_.clear();
    return true;
}

// Appends in the map's key order without clearing keys first, so a list that already has entries
// keeps them.
bool CefDictionaryValue::GetKeys(KeyList& keys) {
    for (const auto& entry : values_) {
        keys.push_back(entry.first);
    }
    return true;
}

bool CefDictionaryValue::Remove(const CefString& key) {
    auto it = values_.find(key);
    // Fails on a read-only dictionary or a missing key.
    if (read_only_ || it == values_.end()) {
        return false;
    }
    Container::Disown(it->second);
    values_.erase(it);
    return true;
}

const Value* CefDictionaryValue::Find(const CefString& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

CefValueType CefDictionaryValue::GetType(const CefString& key) {
    const Value* v = Find(key);
    return v ? cef_values::TypeOf(*v) : VTYPE_INVALID;
}

namespace {

// Reads only the exact alternative T, so an int read as bool, like a missing key or index, gives
// the fallback.
template <class T>
T GetOr(const Value* v, T fallback) {
    if (v) {
        if (const T* p = std::get_if<T>(v)) {
            return *p;
        }
    }
    return fallback;
}

// Widens an int, so GetDouble on a stored 3 returns 3.0; GetInt never narrows a double and gives 0
// for it.
double GetNumber(const Value* v) {
    if (v) {
        if (const double* d = std::get_if<double>(v)) {
            return *d;
        }
        if (const int* i = std::get_if<int>(v)) {
            return *i;
        }
    }
    return 0.0;
}

}  // namespace

bool CefDictionaryValue::GetBool(const CefString& key) {
    return GetOr(Find(key), false);
}
int CefDictionaryValue::GetInt(const CefString& key) {
    return GetOr(Find(key), 0);
}
double CefDictionaryValue::GetDouble(const CefString& key) {
    return GetNumber(Find(key));
}
CefString CefDictionaryValue::GetString(const CefString& key) {
    return GetOr(Find(key), CefString());
}
CefRefPtr<CefBinaryValue> CefDictionaryValue::GetBinary(const CefString& key) {
    return GetOr(Find(key), CefRefPtr<CefBinaryValue>());
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::GetDictionary(const CefString& key) {
    return GetOr(Find(key), CefRefPtr<CefDictionaryValue>());
}
CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString& key) {
    return GetOr(Find(key), CefRefPtr<CefListValue>());
}

// A read-only dictionary refuses every Set.
bool CefDictionaryValue::Put(const CefString& key, Value value) {
    if (read_only_) {
        return false;
    }
    // Adopt runs before the old entry is disowned, so storing again the container already held
    // under this key sees it as owned and stores a copy.
    Value adopted = Container::Adopt(this, std::move(value));
    auto it = values_.find(key);
    if (it != values_.end()) {
        Container::Disown(it->second);
        it->second = std::move(adopted);
    } else {
        values_.emplace(key, std::move(adopted));
    }
    return true;
}

bool CefDictionaryValue::SetNull(const CefString& key) {
    return Put(key, std::monostate{});
}
bool CefDictionaryValue::SetBool(const CefString& key, bool value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetInt(const CefString& key, int value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetDouble(const CefString& key, double value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetString(const CefString& key, const CefString& value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) {
    return Put(key, value);
}
bool CefDictionaryValue::SetList(const CefString& key, CefRefPtr<CefListValue> value) {
    return Put(key, value);
}

// Freezes this dictionary and every nested dictionary and list; binaries are left as they are.
void CefDictionaryValue::MarkReadOnly() {
    Container::SetReadOnly(this);
    for (auto& [key, value] : values_) {
        if (auto* d = std::get_if<CefRefPtr<CefDictionaryValue>>(&value)) {
            (*d)->MarkReadOnly();
        } else if (auto* l = std::get_if<CefRefPtr<CefListValue>>(&value)) {
            (*l)->MarkReadOnly();
        }
    }
}

// ---------------------------------------------------------------------------

CefRefPtr<CefListValue> CefListValue::Create() {
    return new CefListValue();
}

// As in the dictionary, children lose their owner link.
CefListValue::~CefListValue() {
    for (auto& value : values_) {
        Container::Disown(value);
    }
}

CefRefPtr<CefListValue> CefListValue::Copy() {
    CefRefPtr<CefListValue> copy = new CefListValue();
    // The copy has exactly as many elements, so one reservation covers it; each copied element
    // names the new list as owner.
    copy->values_.reserve(values_.size());
    for (const auto& value : values_) {
        copy->values_.push_back(Container::DeepCopy(copy.get(), value));
    }
    return copy;
}

bool CefListValue::SetSize(size_t size) {
    if (read_only_ || size > kMaxSize) {
        return false;
    }
    // Shrinking disowns the cut-off elements before resize drops them, and growing appends nulls.
    // Going from 5 elements to 2 disowns elements 2, 3 and 4.
    for (size_t i = size; i < values_.size(); ++i) {
        Container::Disown(values_[i]);
    }
    values_.resize(size);
    return true;
}

bool CefListValue::Clear() {
    // On a read-only list Clear fails just as SetSize does.
    return SetSize(0);
}

bool CefListValue::Remove(int index) {
    if (read_only_ || index < 0 || static_cast<size_t>(index) >= values_.size()) {
        return false;
    }
    Container::Disown(values_[index]);
    // Later elements shift down by one, so indexes taken earlier past this point change.
    values_.erase(values_.begin() + index);
    return true;
}

const Value* CefListValue::At(int index) const {
    // Negative and past-the-end indexes both count as missing: GetType gives VTYPE_INVALID and the
    // getters give their fallbacks.
    if (index < 0 || static_cast<size_t>(index) >= values_.size()) {
        return nullptr;
    }
    return &values_[index];
}

CefValueType CefListValue::GetType(int index) {
    const Value* v = At(index);
    return v ? cef_values::TypeOf(*v) : VTYPE_INVALID;
}

bool CefListValue::GetBool(int index) {
    return GetOr(At(index), false);
}
int CefListValue::GetInt(int index) {
    return GetOr(At(index), 0);
}
double CefListValue::GetDouble(int index) {
    return GetNumber(At(index));
}
CefString CefListValue::GetString(int index) {
    return GetOr(At(index), CefString());
}
CefRefPtr<CefBinaryValue> CefListValue::GetBinary(int index) {
    return GetOr(At(index), CefRefPtr<CefBinaryValue>());
}
CefRefPtr<CefDictionaryValue> CefListValue::GetDictionary(int index) {
    return GetOr(At(index), CefRefPtr<CefDictionaryValue>());
}
CefRefPtr<CefListValue> CefListValue::GetList(int index) {
    return GetOr(At(index), CefRefPtr<CefListValue>());
}

bool CefListValue::Put(int index, Value value) {
    // The bound applies to the index, so the largest accepted index is kMaxSize - 1 and the list
    // stays within kMaxSize elements.
    if (read_only_ || index < 0 || static_cast<size_t>(index) >= kMaxSize) {
        return false;
    }
    Value adopted = Container::Adopt(this, std::move(value));
    // Writing past the end fills the gap with nulls: SetInt(3, 7) on an empty list gives null,
    // null, null, 7. Only an existing slot has an old value to disown.
    if (static_cast<size_t>(index) >= values_.size()) {
        values_.resize(static_cast<size_t>(index) + 1);
    } else {
        Container::Disown(values_[index]);
    }
    values_[index] = std::move(adopted);
    return true;
}

bool CefListValue::SetNull(int index) {
    return Put(index, std::monostate{});
}
bool CefListValue::SetBool(int index, bool value) {
    return Put(index, value);
}
bool CefListValue::SetInt(int index, int value) {
    return Put(index, value);
}
bool CefListValue::SetDouble(int index, double value) {
    return Put(index, value);
}
bool CefListValue::SetString(int index, const CefString& value) {
    return Put(index, value);
}
bool CefListValue::SetBinary(int index, CefRefPtr<CefBinaryValue> value) {
    return Put(index, value);
}
bool CefListValue::SetDictionary(int index, CefRefPtr<CefDictionaryValue> value) {
    return Put(index, value);
}
bool CefListValue::SetList(int index, CefRefPtr<CefListValue> value) {
    return Put(index, value);
}

void CefListValue::MarkReadOnly() {
    // Same freeze as the dictionary's: nested dictionaries and lists are frozen, binaries are left
    // as they are.
    Container::SetReadOnly(this);
    for (auto& value : values_) {
        if (auto* d = std::get_if<CefRefPtr<CefDictionaryValue>>(&value)) {
            (*d)->MarkReadOnly();
        } else if (auto* l = std::get_if<CefRefPtr<CefListValue>>(&value)) {
            (*l)->MarkReadOnly();
        }
    }
}

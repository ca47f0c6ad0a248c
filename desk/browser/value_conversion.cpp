/*
 * Copies script arrays into process-message lists and back again. In the script-to-list direction,
 * CopyV8ArrayToList and CopyV8ValueToList call each other and share one PageValueBudget. Each
 * array's length is charged before its elements are visited, and the depth grows by one per nested
 * array. The overloads without a budget start a fresh allowance. In the list-to-script direction,
 * CopyListToV8Array and CopyListItemToV8Array recurse through nested lists with no bound on depth
 * or count.
 */
#include "desk/browser/value_conversion.h"

bool CopyV8ArrayToList(CefRefPtr<CefV8Value> source, CefRefPtr<CefListValue> target,
                       PageValueBudget& budget, int depth) {
    if (!source || !target || !source->IsArray()) {
        return false;
    }
    // The outermost array is depth 0 and each nested array adds one, so an array nested 32 deep is
    // refused. An array that contains itself stops here at the latest.
    if (depth >= kMaxPageListDepth) {
        return false;
    }
    int n = source->GetArrayLength();
    // An empty array, or a negative length, succeeds and leaves the target untouched.
    if (n <= 0) {
        return true;
    }
    // The whole length is charged at once: with 100000 left, an outer array of 3 leaves 99997 for
    // the arrays inside it. Strings and numbers cost only their slot in the parent.
    if (static_cast<size_t>(n) > budget.values_left) {
        return false;
    }
    budget.values_left -= static_cast<size_t>(n);
    if (!target->SetSize(static_cast<size_t>(n))) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!CopyV8ValueToList(target, i, source->GetValue(i), budget, depth)) {
            // The copy stops at the first refused element, and the remaining slots stay null.
            return false;
        }
    }
    return true;
}

bool CopyV8ValueToList(CefRefPtr<CefListValue> list, int index, CefRefPtr<CefV8Value> value,
                       PageValueBudget& budget, int depth) {
    if (!list || !value) {
        // A missing list or value is no failure; the slot keeps what it had.
        return true;
    }
    if (value->IsArray()) {
        CefRefPtr<CefListValue> sub = CefListValue::Create();
        if (!CopyV8ArrayToList(value, sub, budget, depth + 1)) {
            return false;
        }
        list->SetList(index, sub);
    } else if (value->IsString()) {
        list->SetString(index, value->GetStringValue());
    } else if (value->IsBool()) {
        list->SetBool(index, value->GetBoolValue());
    } else if (value->IsInt()) {
        list->SetInt(index, value->GetIntValue());
    } else if (value->IsDouble()) {
        list->SetDouble(index, value->GetDoubleValue());
    }
    // Anything else (undefined, null, objects, functions, dates) stays null.
    return true;
}

bool CopyV8ArrayToList(CefRefPtr<CefV8Value> source, CefRefPtr<CefListValue> target) {
    PageValueBudget budget;
    return CopyV8ArrayToList(source, target, budget);
}

bool CopyV8ValueToList(CefRefPtr<CefListValue> list, int index, CefRefPtr<CefV8Value> value) {
    PageValueBudget budget;
    return CopyV8ValueToList(list, index, value, budget);
}

void CopyListToV8Array(CefRefPtr<CefListValue> source, CefRefPtr<CefV8Value> target) {
    if (!source || !target) {
        return;
    }
    int n = static_cast<int>(source->GetSize());
    for (int i = 0; i < n; ++i) {
        CopyListItemToV8Array(target, i, source);
    }
}

void CopyListItemToV8Array(CefRefPtr<CefV8Value> array, int index, CefRefPtr<CefListValue> list) {
    CefRefPtr<CefV8Value> value;
    // Dictionaries, binary values and nulls in the list all become script null.
    switch (list->GetType(index)) {
        case VTYPE_BOOL:
            value = CefV8Value::CreateBool(list->GetBool(index));
            break;
        case VTYPE_INT:
            value = CefV8Value::CreateInt(list->GetInt(index));
            break;
        case VTYPE_DOUBLE:
            value = CefV8Value::CreateDouble(list->GetDouble(index));
            break;
        case VTYPE_STRING:
            value = CefV8Value::CreateString(list->GetString(index));
            break;
        case VTYPE_LIST: {
            CefRefPtr<CefListValue> sub = list->GetList(index);
            // The array is created at the sublist's size and then filled by recursion.
            value = CefV8Value::CreateArray(static_cast<int>(sub->GetSize()));
            CopyListToV8Array(sub, value);
            break;
        }
        default:
            value = CefV8Value::CreateNull();
            break;
    }
    // When a creation fails, the slot is left unset.
    if (value) {
        array->SetValue(index, value);
    }
}

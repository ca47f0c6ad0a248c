#pragma once

// Conversion between script values and process-message lists, both ways.
// A script number whose value is a 32-bit integer becomes an int, any other
// number a double.
//
// What a page sends is bounded: a list nests at most kMaxPageListDepth
// deep and one message carries at most kMaxPageValues values. A page's
// array beyond that (a huge array, or one that contains itself) is refused
// rather than converted.

#include <cstddef>

#include "platform/cef/cef_v8.h"
#include "platform/cef/cef_values.h"

constexpr int kMaxPageListDepth = 32;
constexpr size_t kMaxPageValues = 100000;

// How much of a message's allowance is left while converting it.
struct PageValueBudget {
    size_t values_left = kMaxPageValues;
};

// Fills the list from the array; false (list partly filled) when the array
// is beyond the bounds.
bool CopyV8ArrayToList(CefRefPtr<CefV8Value> source, CefRefPtr<CefListValue> target,
                       PageValueBudget& budget, int depth = 0);
bool CopyV8ValueToList(CefRefPtr<CefListValue> list, int index, CefRefPtr<CefV8Value> value,
                       PageValueBudget& budget, int depth = 0);

// The same with a fresh allowance.
bool CopyV8ArrayToList(CefRefPtr<CefV8Value> source, CefRefPtr<CefListValue> target);
bool CopyV8ValueToList(CefRefPtr<CefListValue> list, int index, CefRefPtr<CefV8Value> value);

// Fills the array (made in the current context) from the list.
void CopyListToV8Array(CefRefPtr<CefListValue> source, CefRefPtr<CefV8Value> target);
void CopyListItemToV8Array(CefRefPtr<CefV8Value> array, int index, CefRefPtr<CefListValue> list);

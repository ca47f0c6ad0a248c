/*
 * Holds the request side: post data elements that are empty, a file name or a copy of bytes; post
 * data as an ordered list of elements; and the request's URL, method, body, headers and
 * first-party URL. Each request setter does nothing once read_only_ is set.
 */
#include "platform/cef/cef_request.h"

#include <algorithm>
#include <cstring>

CefRefPtr<CefPostDataElement> CefPostDataElement::Create() {
    return new CefPostDataElement();
}

void CefPostDataElement::SetToEmpty() {
    type_ = PDE_TYPE_EMPTY;
    file_.clear();
    bytes_.clear();
}

void CefPostDataElement::SetToFile(const CefString& fileName) {
    SetToEmpty();
    type_ = PDE_TYPE_FILE;
    file_ = fileName;
}

void CefPostDataElement::SetToBytes(size_t size, const void* bytes) {
    SetToEmpty();
    // A null pointer with a nonzero size leaves the element empty instead of reading through null;
    // null with zero size gives an empty bytes element.
    if (!bytes && size) {
        return;
    }
    type_ = PDE_TYPE_BYTES;
    const auto* data = static_cast<const unsigned char*>(bytes);
    bytes_.assign(data, data + size);
}

size_t CefPostDataElement::GetBytes(size_t size, void* bytes) {
    if (!bytes) {
        return 0;
    }
    // Copies from the start only: 10 stored bytes into a 4-byte buffer copies the first 4 and
    // returns 4.
    size_t count = std::min(size, bytes_.size());
    std::memcpy(bytes, bytes_.data(), count);
    return count;
}

CefRefPtr<CefPostData> CefPostData::Create() {
    return new CefPostData();
}

bool CefPostData::RemoveElement(CefRefPtr<CefPostDataElement> element) {
    // Removes only the first matching entry, so an element added twice remains in the list once.
    auto it = std::find(elements_.begin(), elements_.end(), element);
    if (it == elements_.end()) {
        return false;
    }
    elements_.erase(it);
    return true;
}

bool CefPostData::AddElement(CefRefPtr<CefPostDataElement> element) {
    // Refuses null but not duplicates; elements keep insertion order.
    if (!element) {
        return false;
    }
    elements_.push_back(element);
    return true;
}

CefRefPtr<CefRequest> CefRequest::Create() {
    return new CefRequest();
}

void CefRequest::SetURL(const CefString& url) {
    if (!read_only_) {
        url_ = url;
    }
}

void CefRequest::SetMethod(const CefString& method) {
    if (!read_only_) {
        method_ = method;
    }
}

void CefRequest::SetPostData(CefRefPtr<CefPostData> postData) {
    if (read_only_) {
        return;
    }
    post_data_ = postData;
    // Attaching a body to a GET turns it into POST. Other methods stay as they are, and clearing
    // the body never turns POST back into GET.
    if (post_data_ && method_ == "GET") {
        method_ = "POST";
    }
}

void CefRequest::SetHeaderMap(const HeaderMap& headerMap) {
    if (!read_only_) {
        headers_ = headerMap;
    }
}

// Unlike SetPostData, Set stores the method as given, so Set with "GET" and post data keeps GET.
void CefRequest::Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
                     const HeaderMap& headerMap) {
    if (read_only_) {
        return;
    }
    url_ = url;
    method_ = method;
    post_data_ = postData;
    headers_ = headerMap;
}

void CefRequest::SetFirstPartyForCookies(const CefString& url) {
    if (!read_only_) {
        first_party_ = url;
    }
}

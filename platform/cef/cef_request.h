/*
 * Describes a request as plain data: an address, a method, a multimap of headers, an optional body
 * and the cookie first party. A body is a CefPostData holding a list of reference-counted
 * CefPostDataElement objects, each of which is empty, names a file or keeps bytes in its own
 * vector. All three types have private constructors, so instances come only from their Create
 * functions and are held through CefRefPtr. A request that the layer marks read-only keeps its
 * transition type, because SetTransitionType then does nothing.
 */
#pragma once

// A request for an address: method, headers and an optional body.

#include <map>
#include <vector>

#include "platform/cef/cef_types.h"

class CefPostDataElement : public CefBase {
public:
    enum Type { PDE_TYPE_EMPTY = 0, PDE_TYPE_BYTES, PDE_TYPE_FILE };

    static CefRefPtr<CefPostDataElement> Create();

    bool IsReadOnly() { return false; }
    void SetToEmpty();
    void SetToFile(const CefString& fileName);
    void SetToBytes(size_t size, const void* bytes);
    Type GetType() { return type_; }
    CefString GetFile() { return file_; }
    size_t GetBytesCount() { return bytes_.size(); }
    size_t GetBytes(size_t size, void* bytes);
    // Returns a reference to the stored vector rather than a copy, so it stays usable only while
    // the element is alive.
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    CefPostDataElement() = default;
    Type type_ = PDE_TYPE_EMPTY;
    CefString file_;
    std::vector<unsigned char> bytes_;
    IMPLEMENT_REFCOUNTING(CefPostDataElement);
};

class CefPostData : public CefBase {
public:
    typedef std::vector<CefRefPtr<CefPostDataElement>> ElementVector;

    static CefRefPtr<CefPostData> Create();

    bool IsReadOnly() { return false; }
    size_t GetElementCount() { return elements_.size(); }
    // Assigning the vector gives the caller its own list, but the entries point to the same
    // element objects, so changing an element changes this body.
    void GetElements(ElementVector& elements) { elements = elements_; }
    bool RemoveElement(CefRefPtr<CefPostDataElement> element);
    bool AddElement(CefRefPtr<CefPostDataElement> element);
    void RemoveElements() { elements_.clear(); }

private:
    CefPostData() = default;
    ElementVector elements_;
    IMPLEMENT_REFCOUNTING(CefPostData);
};

class CefRequest : public CefBase {
public:
    // A multimap lets one header name appear more than once; entries are ordered by CefString's
    // byte-wise comparison of UTF-8.
    typedef std::multimap<CefString, CefString> HeaderMap;

    static CefRefPtr<CefRequest> Create();

    bool IsReadOnly() { return read_only_; }
    CefString GetURL() { return url_; }
    void SetURL(const CefString& url);
    // "GET" unless set; "POST" when a body is set without a method.
    CefString GetMethod() { return method_; }
    void SetMethod(const CefString& method);
    CefRefPtr<CefPostData> GetPostData() { return post_data_; }
    void SetPostData(CefRefPtr<CefPostData> postData);
    void GetHeaderMap(HeaderMap& headerMap) { headerMap = headers_; }
    void SetHeaderMap(const HeaderMap& headerMap);
    void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
             const HeaderMap& headerMap);
    CefString GetFirstPartyForCookies() { return first_party_; }
    void SetFirstPartyForCookies(const CefString& url);
    // What started a navigation; TT_EXPLICIT for a request the program made.
    cef_transition_type_t GetTransitionType() { return transition_; }

    // For the layer: a request describing something the engine does.
    void MarkReadOnly() { read_only_ = true; }
    // After MarkReadOnly has run, the call is ignored, so the transition the layer recorded stays
    // in place.
    void SetTransitionType(cef_transition_type_t transition) {
        if (!read_only_) {
            transition_ = transition;
        }
    }

private:
    CefRequest() = default;
    CefString url_;
    CefString method_ = "GET";
    CefRefPtr<CefPostData> post_data_;
    HeaderMap headers_;
    CefString first_party_;
    cef_transition_type_t transition_ = TT_EXPLICIT;
    bool read_only_ = false;
    IMPLEMENT_REFCOUNTING(CefRequest);
};

#pragma once

// Reference counting of the browser layer's objects, in the manner of the
// embedded-browser API the program was written against: objects live on the
// heap, are held through CefRefPtr and delete themselves when the last
// reference goes.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

class CefBase {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual int GetRefCt() = 0;

protected:
    virtual ~CefBase() {}
};

template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* p) : ptr_(p) {
        if (ptr_) {
            ptr_->AddRef();
        }
    }
    CefRefPtr(const CefRefPtr<T>& r) : CefRefPtr(r.ptr_) {}
    CefRefPtr(CefRefPtr<T>&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
    template <class U>
    CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
    ~CefRefPtr() {
        if (ptr_) {
            ptr_->Release();
        }
    }

    CefRefPtr<T>& operator=(T* p) {
        // AddRef first, so assigning an object to itself keeps it alive.
        if (p) {
            p->AddRef();
        }
        T* old = ptr_;
        ptr_ = p;
        if (old) {
            old->Release();
        }
        return *this;
    }
    CefRefPtr<T>& operator=(const CefRefPtr<T>& r) { return *this = r.ptr_; }
    CefRefPtr<T>& operator=(CefRefPtr<T>&& r) noexcept {
        if (this != &r) {
            T* old = ptr_;
            ptr_ = r.ptr_;
            r.ptr_ = nullptr;
            if (old) {
                old->Release();
            }
        }
        return *this;
    }
    template <class U>
    CefRefPtr<T>& operator=(const CefRefPtr<U>& r) {
        return *this = r.get();
    }

    T* get() const { return ptr_; }
    operator T*() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    void swap(CefRefPtr<T>& r) noexcept { std::swap(ptr_, r.ptr_); }

private:
    T* ptr_ = nullptr;
};

// Puts AddRef, Release and GetRefCt into a class that implements one or more
// CefBase interfaces; the count is atomic, so references may be taken and
// dropped on any thread.
#define IMPLEMENT_REFCOUNTING(ClassName) \
public:                                  \
    int AddRef() override {              \
        return ++cef_refct_;             \
    }                                    \
    int Release() override {             \
        int count = --cef_refct_;        \
        if (count == 0) {                \
            delete this;                 \
        }                                \
        return count;                    \
    }                                    \
    int GetRefCt() override {            \
        return cef_refct_.load();        \
    }                                    \
                                         \
private:                                 \
    std::atomic<int> cef_refct_ {        \
        0                                \
    }

// A recursive lock, like a Windows critical section: the owning thread may
// take it again.
class CefCriticalSection {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Gives a class Lock() and Unlock() over a critical section of its own.
#define IMPLEMENT_LOCKING(ClassName) \
public:                              \
    void Lock() {                    \
        cef_critsec_.Lock();         \
    }                                \
    void Unlock() {                  \
        cef_critsec_.Unlock();       \
    }                                \
                                     \
private:                             \
    CefCriticalSection cef_critsec_

// Holds the lock of anything with Lock() and Unlock() for a scope:
// `AutoLock lock_scope(this);` or `AutoLock guard(&m_Lock);`.
template <class T>
class AutoLock {
public:
    explicit AutoLock(T* lockable) : lockable_(lockable) { lockable_->Lock(); }
    ~AutoLock() { lockable_->Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    T* lockable_;
};

// RstCountedPtr: a shared pointer with a separately allocated, unsynchronised count, used for
// colour maps, coder tables and shared memory blocks within one pipeline's thread.
#pragma once

#include <cstdint>
#include <new>

template <class T>
class RstCountedPtr {
public:
    RstCountedPtr() = default;

    // Holds object with a count of 1. Without memory for the count the object is deleted and
    // bad_alloc propagates, so the object never leaks.
    explicit RstCountedPtr(T* object) : object_(object) {
        if (!object_) return;
        count_ = new (std::nothrow) int32_t(1);
        if (!count_) {
            delete object_;
            object_ = nullptr;
            throw std::bad_alloc();
        }
    }

    RstCountedPtr(const RstCountedPtr& other) : object_(other.object_), count_(other.count_) {
        if (count_) ++*count_;
    }

    // The new reference is taken before the old one is dropped, so assigning a pointer that
    // shares the same object never frees it.
    RstCountedPtr& operator=(const RstCountedPtr& other) {
        if (this == &other) return *this;
        if (other.count_) ++*other.count_;
        T* old_object = object_;
        int32_t* old_count = count_;
        object_ = other.object_;
        count_ = other.count_;
        drop(old_object, old_count);
        return *this;
    }

    ~RstCountedPtr() { release(); }

    // Drops this reference; the last one deletes the object and frees the count.
    void release() {
        T* object = object_;
        int32_t* count = count_;
        object_ = nullptr;
        count_ = nullptr;
        drop(object, count);
    }

    void swap(RstCountedPtr& other) {
        T* object = object_;
        int32_t* count = count_;
        object_ = other.object_;
        count_ = other.count_;
        other.object_ = object;
        other.count_ = count;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    int32_t use_count() const { return count_ ? *count_ : 0; }

private:
    static void drop(T* object, int32_t* count) {
        if (!count) return;
        if (--*count == 0) {
            delete object;
            delete count;
        }
    }

    T* object_ = nullptr;
    int32_t* count_ = nullptr;
};

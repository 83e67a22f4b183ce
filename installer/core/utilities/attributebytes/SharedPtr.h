// SharedPtr: the installer library's reference-counted pointer. Copies share one control record
// (the object, a count and whether the object is owned); the last copy frees the record and, when
// owned, the object. Compare orders two pointers by the objects they point at.
#pragma once

#include <cassert>
#include <utility>

template <class T>
struct SharedPtrCompare {
    bool operator()(const T& a, const T& b) const { return a < b; }
};

template <class T, class Compare = SharedPtrCompare<T>>
class SharedPtr {
public:
    SharedPtr() : m_record(nullptr) {}
    SharedPtr(T* object, bool owns) : m_record(new Record{object, 1, owns}) {}
    SharedPtr(const SharedPtr& other) : m_record(other.m_record) {
        if (m_record) ++m_record->count;
    }
    SharedPtr& operator=(const SharedPtr& other) {
        if (m_record != other.m_record) {
            SharedPtr copy(other);
            std::swap(m_record, copy.m_record);
        }
        return *this;
    }
    ~SharedPtr() {
        if (m_record && --m_record->count == 0) {
            if (m_record->owns) delete m_record->object;
            delete m_record;
        }
    }

    T* get() const { return m_record ? m_record->object : nullptr; }
    T& operator*() const {
        assert(get() && "dereferenced an empty SharedPtr");
        return *get();
    }
    T* operator->() const { return &**this; }
    // Orders by the objects, for ordered containers.
    bool operator<(const SharedPtr& other) const { return Compare()(**this, *other); }

private:
    struct Record {
        T* object;
        int count;
        bool owns;
    };
    Record* m_record;
};

// RstOwnerPtr: the single owner of a stage, storage, option or private header while it is being
// built or passed on; disposes of it the way its kind is freed.
#pragma once

#include <type_traits>

#include "RstPrivateHeader.h"
#include "RstRoot.h"

template <class T>
class RstOwnerPtr {
public:
    RstOwnerPtr() = default;
    explicit RstOwnerPtr(T* object) : object_(object) {}
    RstOwnerPtr(RstOwnerPtr&& other) noexcept : object_(other.transfer()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    RstOwnerPtr(RstOwnerPtr<U>&& other) noexcept : object_(other.transfer()) {}
    RstOwnerPtr(const RstOwnerPtr&) = delete;
    RstOwnerPtr& operator=(const RstOwnerPtr&) = delete;
    ~RstOwnerPtr() { dispose(object_); }

    // Takes the other's object, then disposes of the one held before.
    RstOwnerPtr& operator=(RstOwnerPtr&& other) noexcept {
        if (this == &other) return *this;
        T* old = object_;
        object_ = other.transfer();
        dispose(old);
        return *this;
    }

    // Takes the other's object without disposing of the current one: used when the current
    // object has just been wrapped by the other's (the wrapper holds it through the graph).
    void take_over(RstOwnerPtr& other) {
        if (other.object_) object_ = other.transfer();
    }

    void reset(T* object = nullptr) {
        T* old = object_;
        object_ = object;
        dispose(old);
    }

    // Hands the object out; the pointer becomes empty.
    T* transfer() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    static void dispose(T* object) {
        if (!object) return;
        if constexpr (std::is_base_of_v<RstRoot, T>)
            object->release();
        else if constexpr (std::is_base_of_v<RstPrivateHeader, T>)
            object->dispose();
        else
            delete object;
    }

    T* object_ = nullptr;
};

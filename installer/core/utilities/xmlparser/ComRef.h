// One counted reference to a COM object, released when the holder goes.
#pragma once

#include <objbase.h>

#include <utility>

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds.
    explicit ComRef(T* p) : m_p(p) {}
    ComRef(const ComRef& other) : m_p(other.m_p) {
        if (m_p != nullptr) m_p->AddRef();
    }
    ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComRef& operator=(ComRef other) {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComRef() {
        if (m_p != nullptr) m_p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out parameter: releases what is held first.
    T** out() {
        *this = ComRef();
        return &m_p;
    }
    // The same object through another interface; empty when it does not offer it.
    template <class U>
    ComRef<U> as(REFIID iid) const {
        ComRef<U> other;
        if (m_p != nullptr && FAILED(m_p->QueryInterface(iid, reinterpret_cast<void**>(other.out())))) return ComRef<U>();
        return other;
    }

private:
    T* m_p = nullptr;
};

// Thread-local objects of the class library: a CNoTrackObject lives in one slot per thread,
// made on its thread's first use and freed when that thread ends.
#pragma once

#include <windows.h>

#include <cstddef>

class CNoTrackObject {
public:
    virtual ~CNoTrackObject() = default;
};

// One slot number for every thread; GetData makes the thread's object with `create` when the
// thread has none yet (null when it cannot be made).
class CThreadLocalObject {
public:
    CThreadLocalObject();
    CThreadLocalObject(const CThreadLocalObject&) = delete;
    CThreadLocalObject& operator=(const CThreadLocalObject&) = delete;
    CNoTrackObject* GetData(CNoTrackObject* (*create)());
    // The thread's object, or null when the thread has not made one.
    CNoTrackObject* GetDataNA() const;

private:
    size_t m_nSlot;
};

template <class TYPE> class CThreadLocal : public CThreadLocalObject {
public:
    TYPE* GetData() { return static_cast<TYPE*>(CThreadLocalObject::GetData(&CreateObject)); }
    TYPE* GetDataNA() const { return static_cast<TYPE*>(CThreadLocalObject::GetDataNA()); }
    operator TYPE*() { return GetData(); }
    TYPE* operator->() { return GetData(); }

private:
    static CNoTrackObject* CreateObject() { return new TYPE; }
};

#define THREAD_LOCAL(class_name, ident_name) CThreadLocal<class_name> ident_name;
#define EXTERN_THREAD_LOCAL(class_name, ident_name) extern CThreadLocal<class_name> ident_name;

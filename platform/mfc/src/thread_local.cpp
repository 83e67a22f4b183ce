// Thread-local slots: each thread keeps a table of its objects by slot number, which the C++
// runtime frees when the thread ends, so no object outlives its thread.
#include "afxtls_.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<size_t> gNextSlot{0};

std::vector<std::unique_ptr<CNoTrackObject>>& threadObjects() {
    thread_local std::vector<std::unique_ptr<CNoTrackObject>> objects;
    return objects;
}

}  // namespace

CThreadLocalObject::CThreadLocalObject() : m_nSlot(gNextSlot++) {}

CNoTrackObject* CThreadLocalObject::GetData(CNoTrackObject* (*create)()) {
    auto& objects = threadObjects();
    try {
        if (objects.size() <= m_nSlot) objects.resize(m_nSlot + 1);
        if (!objects[m_nSlot]) objects[m_nSlot].reset(create());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return objects[m_nSlot].get();
}

CNoTrackObject* CThreadLocalObject::GetDataNA() const {
    const auto& objects = threadObjects();
    return m_nSlot < objects.size() ? objects[m_nSlot].get() : nullptr;
}

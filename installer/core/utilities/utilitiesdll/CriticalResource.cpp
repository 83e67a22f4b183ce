// CriticalResource and its scoped holders.
#include "CriticalResource.h"

CriticalResource::CriticalResource(CXString name) : m_name(name) { InitializeCriticalSection(&m_section); }
CriticalResource::~CriticalResource() { DeleteCriticalSection(&m_section); }
void CriticalResource::acquireOwnership() { EnterCriticalSection(&m_section); }
void CriticalResource::releaseOwnership() { LeaveCriticalSection(&m_section); }
CXString CriticalResource::getDebugDisplayName() const { return m_name; }

CriticalResource OwnedCriticalResource::m_scOwnedCriticalResourceResource(CXString(WTEXT("OwnedCriticalResource")));
CriticalResource OwnedReadOnlyResource::m_scOwnedCriticalResourceResource(CXString(WTEXT("OwnedCriticalResource")));

OwnedCriticalResource::OwnedCriticalResource(CriticalResource& lock, CXString owner, unsigned line)
    : m_lock(lock), m_owner(owner), m_line(line) {
    m_lock.acquireOwnership();
}
OwnedCriticalResource::~OwnedCriticalResource() { m_lock.releaseOwnership(); }
void OwnedCriticalResource::debugDisplayOwnedResources(CXString) {}
void OwnedCriticalResource::debugDisplayOwnedResourceCombinations() {}

ReadOnlyResource::ReadOnlyResource(CriticalResource& guarded, CXString displayName)
    : m_guarded(guarded), m_counterLock(CXString(WTEXT("Read Only Critical Resource"))), m_name(displayName),
      m_count(0) {}

ReadOnlyResource::~ReadOnlyResource() {
    OwnedCriticalResource counted(m_counterLock, CXString(WTEXT(__FILE__)), __LINE__);
    if (m_count != 0) m_guarded.releaseOwnership();
}

void ReadOnlyResource::acquireOwnership() {
    OwnedCriticalResource counted(m_counterLock, CXString(WTEXT(__FILE__)), __LINE__);
    if (m_count == 0) m_guarded.acquireOwnership();
    ++m_count;
}

void ReadOnlyResource::releaseOwnership() {
    OwnedCriticalResource counted(m_counterLock, CXString(WTEXT(__FILE__)), __LINE__);
    if (m_count == 0) return;  // nothing open: an unmatched release changes nothing
    if (--m_count == 0) m_guarded.releaseOwnership();
}

CXString ReadOnlyResource::getDebugDisplayName() const { return m_name; }

OwnedReadOnlyResource::OwnedReadOnlyResource(ReadOnlyResource& resource, CXString owner, unsigned line)
    : m_resource(resource), m_owner(owner), m_line(line) {
    m_resource.acquireOwnership();
}
OwnedReadOnlyResource::~OwnedReadOnlyResource() { m_resource.releaseOwnership(); }
void OwnedReadOnlyResource::debugDisplayOwnedResources(CXString) {}
void OwnedReadOnlyResource::debugDisplayOwnedResourceCombinations() {}

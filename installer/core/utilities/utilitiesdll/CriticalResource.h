// CriticalResource: a named, process-local lock that its owning thread may take again; and the
// scoped holders through which the installer library takes it: OwnedCriticalResource for one
// scope, ReadOnlyResource and OwnedReadOnlyResource for nested read scopes that share one
// acquisition.
#pragma once

#include "CXString.h"

class SETUPCORE_API CriticalResource {
public:
    explicit CriticalResource(CXString name);
    ~CriticalResource();
    CriticalResource(const CriticalResource&) = delete;
    CriticalResource& operator=(const CriticalResource&) = delete;
    // Waits until the lock is free or already held by this thread.
    void acquireOwnership();
    // As often as acquired.
    void releaseOwnership();
    CXString getDebugDisplayName() const;

private:
    CRITICAL_SECTION m_section;
    CXString m_name;
};

class SETUPCORE_API OwnedCriticalResource {
public:
    // The owner and line name the place that took the lock, for diagnostics only.
    OwnedCriticalResource(CriticalResource& lock, CXString owner, unsigned line);
    ~OwnedCriticalResource();
    OwnedCriticalResource(const OwnedCriticalResource&) = delete;
    OwnedCriticalResource& operator=(const OwnedCriticalResource&) = delete;
    static void debugDisplayOwnedResources(CXString title);
    static void debugDisplayOwnedResourceCombinations();
    static CriticalResource m_scOwnedCriticalResourceResource;

private:
    CriticalResource& m_lock;
    CXString m_owner;
    [[maybe_unused]] unsigned m_line;  // diagnostics only
};

// The guarded lock is held exactly while at least one read scope is open; overlapping read
// scopes open and close on the thread of the first.
class SETUPCORE_API ReadOnlyResource {
public:
    ReadOnlyResource(CriticalResource& guarded, CXString displayName);
    ~ReadOnlyResource();
    ReadOnlyResource(const ReadOnlyResource&) = delete;
    ReadOnlyResource& operator=(const ReadOnlyResource&) = delete;
    void acquireOwnership();
    void releaseOwnership();
    CXString getDebugDisplayName() const;

private:
    CriticalResource& m_guarded;
    CriticalResource m_counterLock;
    CXString m_name;
    int m_count;
};

class SETUPCORE_API OwnedReadOnlyResource {
public:
    OwnedReadOnlyResource(ReadOnlyResource& resource, CXString owner, unsigned line);
    ~OwnedReadOnlyResource();
    OwnedReadOnlyResource(const OwnedReadOnlyResource&) = delete;
    OwnedReadOnlyResource& operator=(const OwnedReadOnlyResource&) = delete;
    static void debugDisplayOwnedResources(CXString title);
    static void debugDisplayOwnedResourceCombinations();
    static CriticalResource m_scOwnedCriticalResourceResource;

private:
    ReadOnlyResource& m_resource;
    CXString m_owner;
    [[maybe_unused]] unsigned m_line;  // diagnostics only
};

// setupcore's activation context: the one its manifest resource makes, under which its busy
// window (and a library it loads for a caller) binds the version-6 common controls.
#pragma once

#include "SetupCoreApi.h"

// A new context from the module's manifest resource resourceName, or INVALID_HANDLE_VALUE when
// the module's name cannot be read, the resource is no manifest, or the system has no
// activation contexts.
SETUPCORE_API HANDLE CreateActivationContextFromResource(HINSTANCE module, const WCHAR* resourceName);
// Makes *context from the module's manifest resource 2 while it is still INVALID_HANDLE_VALUE;
// true when *context is a context afterwards.
SETUPCORE_API bool CreateMyActivationContext(HINSTANCE module, void** context);
// The same, answering *context (INVALID_HANDLE_VALUE when it could not be made).
SETUPCORE_API void* GetMyActivationContext(HINSTANCE module, void** context);

namespace ZantoUtilities {

// setupcore's context active on the calling thread for the scope; without one (a system
// without activation contexts) the scope runs in the thread's context as it is.
class SETUPCORE_API SetupCoreActivationScope {
public:
    SetupCoreActivationScope();
    ~SetupCoreActivationScope();
    SetupCoreActivationScope(const SetupCoreActivationScope&) = delete;
    SetupCoreActivationScope& operator=(const SetupCoreActivationScope&) = delete;

private:
    ULONG_PTR m_cookie;
    bool m_active;
};

}  // namespace ZantoUtilities

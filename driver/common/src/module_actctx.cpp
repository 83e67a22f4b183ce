// The module's activation context, made once from the module's own manifest resource.
#include "module_actctx.h"

namespace {

// The manifest resource an isolation-aware library reads.
constexpr WORD kManifestResource = 2;

// The module's context once made: a context handle, the mark of a module without manifest, or
// null while it has not been made (a failure other than a missing manifest is tried again).
PVOID volatile g_context = nullptr;
char g_noManifest;  // its address is the mark

bool isMissingManifest(DWORD error) {
    return error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_TYPE_NOT_FOUND ||
           error == ERROR_RESOURCE_NAME_NOT_FOUND || error == ERROR_RESOURCE_LANG_NOT_FOUND;
}

// The context for g_context, or null with the last error.
PVOID makeContext() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&g_noManifest), &module))
        return nullptr;
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        if (length) SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nullptr;
    }
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    request.lpSource = path;
    request.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
    request.hModule = module;
    HANDLE context = CreateActCtxW(&request);
    if (context != INVALID_HANDLE_VALUE) return context;
    return isMissingManifest(GetLastError()) ? static_cast<PVOID>(&g_noManifest) : nullptr;
}

// Gives the context back when the module goes, as an isolation-aware library does on detach.
struct Release {
    ~Release() {
        PVOID context = g_context;
        if (context && context != &g_noManifest) ReleaseActCtx(context);
    }
} g_release;

}  // namespace

int ModuleActCtx_Activate(ULONG_PTR* cookie) {
    if (!cookie) return 0;
    *cookie = 0;
    PVOID context = g_context;
    if (!context) {
        context = makeContext();
        if (!context) return 0;
        PVOID earlier = InterlockedCompareExchangePointer(&g_context, context, nullptr);
        if (earlier) {
            // Another thread made it first: keep theirs.
            if (context != &g_noManifest) ReleaseActCtx(context);
            context = earlier;
        }
    }
    if (context == &g_noManifest) return 1;
    return ActivateActCtx(context, cookie) ? 1 : 0;
}

void ModuleActCtx_Deactivate(ULONG_PTR cookie) {
    if (!cookie) return;
    const DWORD error = GetLastError();
    DeactivateActCtx(0, cookie);
    SetLastError(error);
}

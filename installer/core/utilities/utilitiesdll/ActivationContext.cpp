// Activation contexts through the system's functions bound by name at first use, so that a
// system without them runs setupcore's windows without a context rather than failing to load.
#include "ActivationContext.h"

#include <mutex>
#include <vector>

#include "ZantoUtilities.h"

namespace {

using CreateActCtxFunction = HANDLE(WINAPI*)(PCACTCTXW);
using ActivateActCtxFunction = BOOL(WINAPI*)(HANDLE, ULONG_PTR*);
using DeactivateActCtxFunction = BOOL(WINAPI*)(DWORD, ULONG_PTR);
using FindActCtxSectionStringFunction = BOOL(WINAPI*)(DWORD, const GUID*, ULONG, LPCWSTR, PACTCTX_SECTION_KEYED_DATA);
using QueryActCtxFunction = BOOL(WINAPI*)(DWORD, HANDLE, PVOID, ULONG, PVOID, SIZE_T, SIZE_T*);

struct ActCtxFunctions {
    CreateActCtxFunction create = nullptr;
    ActivateActCtxFunction activate = nullptr;
    DeactivateActCtxFunction deactivate = nullptr;
    bool complete = false;
};

template <typename F>
F bound(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const ActCtxFunctions& functions() {
    static const ActCtxFunctions f = [] {
        ActCtxFunctions out;
        HMODULE kernel = GetModuleHandleW(WTEXT("kernel32.dll"));
        if (kernel == nullptr) return out;
        out.create = bound<CreateActCtxFunction>(kernel, "CreateActCtxW");
        out.activate = bound<ActivateActCtxFunction>(kernel, "ActivateActCtx");
        out.deactivate = bound<DeactivateActCtxFunction>(kernel, "DeactivateActCtx");
        // The two look-ups are not called here, but a system that lacks them has contexts of an
        // older kind than the manifest asks for.
        const bool lookUps = bound<FindActCtxSectionStringFunction>(kernel, "FindActCtxSectionStringW") != nullptr &&
                             bound<QueryActCtxFunction>(kernel, "QueryActCtxW") != nullptr;
        out.complete = out.create && out.activate && out.deactivate && lookUps;
        return out;
    }();
    return f;
}

const DWORD kFirstNameRoom = MAX_PATH;
const int kNameTries = 10;

// The module's file name, or empty when it cannot be read whole.
std::vector<WCHAR> moduleFileName(HINSTANCE module) {
    std::vector<WCHAR> name(kFirstNameRoom);
    for (int tries = 0; tries < kNameTries; ++tries) {
        const DWORD n = GetModuleFileNameW(module, name.data(), DWORD(name.size()));
        if (n == 0) break;
        if (n < name.size()) return name;
        name.resize(name.size() * 2);
    }
    return {};
}

std::mutex& contextLock() {
    static std::mutex lock;
    return lock;
}
// setupcore's own context, made when first needed and kept for the library's life.
void* g_setupCoreContext = INVALID_HANDLE_VALUE;

}  // namespace

HANDLE CreateActivationContextFromResource(HINSTANCE module, const WCHAR* resourceName) {
    const ActCtxFunctions& f = functions();
    if (!f.complete) return INVALID_HANDLE_VALUE;
    std::vector<WCHAR> name = moduleFileName(module);
    if (name.empty()) return INVALID_HANDLE_VALUE;
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = name.data();
    request.lpResourceName = resourceName;
    return f.create(&request);
}

bool CreateMyActivationContext(HINSTANCE module, void** context) {
    if (*context == INVALID_HANDLE_VALUE) *context = CreateActivationContextFromResource(module, MAKEINTRESOURCEW(2));
    return *context != INVALID_HANDLE_VALUE;
}

void* GetMyActivationContext(HINSTANCE module, void** context) {
    (void)CreateMyActivationContext(module, context);
    return *context;
}

namespace ZantoUtilities {

SetupCoreActivationScope::SetupCoreActivationScope() : m_cookie(0), m_active(false) {
    void* context = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> hold(contextLock());
        context = GetMyActivationContext(GetSetupCoreModule(), &g_setupCoreContext);
    }
    if (context != INVALID_HANDLE_VALUE) m_active = functions().activate(context, &m_cookie) != FALSE;
}

SetupCoreActivationScope::~SetupCoreActivationScope() {
    if (m_active) (void)functions().deactivate(0, m_cookie);
}

}  // namespace ZantoUtilities

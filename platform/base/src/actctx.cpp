// Activation contexts: made from a module's manifest resource, counted by references, and
// activated on a per-thread stack of frames whose cookies must be given back in order.
#include "win/actctx.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "actctx_internal.h"
#include "win/errors.h"
#include "win/module.h"
#include "win/plat_actctx.h"
#include "win/resource.h"
#include "win/crt.h"

namespace {

constexpr DWORD kKnownFlags = ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID | ACTCTX_FLAG_LANGID_VALID |
                              ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID |
                              ACTCTX_FLAG_SET_PROCESS_DEFAULT | ACTCTX_FLAG_APPLICATION_NAME_VALID |
                              ACTCTX_FLAG_SOURCE_IS_ASSEMBLYREF | ACTCTX_FLAG_HMODULE_VALID;
// Both ask for an assembly store: one names an installed assembly, the other replaces the
// context every thread starts from with one resolved against it.
constexpr DWORD kStoreFlags = ACTCTX_FLAG_SOURCE_IS_ASSEMBLYREF | ACTCTX_FLAG_SET_PROCESS_DEFAULT;

struct Context {
    long refs = 1;  // guarded by the registry's lock
    plat::ActCtxRecord record;
};

// The live contexts. A handle is its context's address, checked against this set so that a
// stale or foreign handle is refused rather than followed.
struct Registry {
    std::mutex lock;
    std::unordered_set<Context*> live;
};

Registry& registry() {
    static auto* r = new Registry;  // never destroyed: threads give back their frames during exit
    return *r;
}

Context* asContext(HANDLE h) { return static_cast<Context*>(h); }

// Takes a reference when the handle is a live context.
bool addRef(Context* c) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    if (!r.live.count(c)) return false;
    ++c->refs;
    return true;
}

void release(Context* c) {
    if (!c) return;
    Registry& r = registry();
    {
        std::lock_guard g(r.lock);
        if (!r.live.count(c) || --c->refs > 0) return;
        r.live.erase(c);
    }
    delete c;
}

struct Frame {
    ULONG_PTR cookie;
    Context* context;  // nullptr: the process default was activated
};

// A thread's frames, most recent last. Frames a thread leaves behind give back their references
// when it ends.
struct Stack {
    std::vector<Frame> frames;
    ~Stack() {
        for (const Frame& f : frames) release(f.context);
    }
};

Stack& stack() {
    thread_local Stack s;
    return s;
}

std::atomic<ULONG_PTR> g_nextCookie{1};

// The host setting M714E_ACTIVATION_FAILS=1: every activation of a context fails, as when a
// thread's activation stack cannot grow, so that a caller's road without its context can be run.
bool activationsFail() {
    const char* v = std::getenv("M714E_ACTIVATION_FAILS");
    return v && std::strcmp(v, "1") == 0;
}

[[noreturn]] void raise(DWORD status) { throw plat::RaisedStatus{status}; }

}  // namespace

namespace plat {

bool actCtxRecord(HANDLE context, ActCtxRecord& out) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    Context* c = asContext(context);
    if (!r.live.count(c)) return false;
    out = c->record;
    return true;
}

}  // namespace plat

extern "C" {

HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
    if (!pActCtx || pActCtx->cbSize < sizeof(ACTCTXW) || (pActCtx->dwFlags & ~kKnownFlags)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const DWORD flags = pActCtx->dwFlags;
    if (flags & kStoreFlags) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    LPCWSTR resource = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    if (flags & ACTCTX_FLAG_RESOURCE_NAME_VALID) resource = pActCtx->lpResourceName;
    const bool byHandle = (flags & ACTCTX_FLAG_HMODULE_VALID) != 0;
    if (!resource || (byHandle && !pActCtx->hModule) ||
        (!byHandle && (!pActCtx->lpSource || !pActCtx->lpSource[0]))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    HMODULE module = pActCtx->hModule;
    if (!byHandle) {
        module = LoadLibraryExW(pActCtx->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) return INVALID_HANDLE_VALUE;
    }
    std::vector<uint8_t> bytes;
    const HRSRC found = (flags & ACTCTX_FLAG_LANGID_VALID)
                            ? FindResourceExW(module, RT_MANIFEST, resource, pActCtx->wLangId)
                            : FindResourceW(module, resource, RT_MANIFEST);
    DWORD error = ERROR_SUCCESS;
    if (found) {
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        if (data) bytes.assign(data, data + SizeofResource(module, found));
    } else {
        error = GetLastError();
    }
    if (!byHandle) FreeLibrary(module);
    if (!found) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }

    auto record = plat::actctx::readManifest(bytes.data(), bytes.size());
    if (!record) {
        SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
        return INVALID_HANDLE_VALUE;
    }
    auto* c = new Context;
    c->record = std::move(*record);
    Registry& r = registry();
    std::lock_guard g(r.lock);
    r.live.insert(c);
    return c;
}

void WINAPI AddRefActCtx(HANDLE hActCtx) {
    if (hActCtx && hActCtx != INVALID_HANDLE_VALUE) (void)addRef(asContext(hActCtx));
}

void WINAPI ReleaseActCtx(HANDLE hActCtx) {
    if (hActCtx && hActCtx != INVALID_HANDLE_VALUE) release(asContext(hActCtx));
}

BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
    if (!lpCookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Context* c = asContext(hActCtx);
    if (c && activationsFail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (c && !addRef(c)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ULONG_PTR cookie = g_nextCookie.fetch_add(1);
    stack().frames.push_back({cookie, c});
    *lpCookie = cookie;
    return TRUE;
}

BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) {
    if (dwFlags & ~DWORD(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<Frame>& frames = stack().frames;
    size_t at = frames.size();
    while (at > 0 && frames[at - 1].cookie != ulCookie) --at;
    if (at == 0) raise(STATUS_SXS_INVALID_DEACTIVATION);
    if (at != frames.size() && !(dwFlags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION))
        raise(STATUS_SXS_EARLY_DEACTIVATION);
    // The frames go first and their references after, so that nothing a release does sees a
    // half-popped stack.
    std::vector<Frame> popped(frames.begin() + static_cast<std::ptrdiff_t>(at - 1), frames.end());
    frames.resize(at - 1);
    for (const Frame& f : popped) release(f.context);
    return TRUE;
}

BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx) {
    if (!lphActCtx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Frame>& frames = stack().frames;
    Context* c = frames.empty() ? nullptr : frames.back().context;
    // A context on the stack holds a reference, so it is live.
    if (c) (void)addRef(c);
    *lphActCtx = c;
    return TRUE;
}

BOOL WINAPI QueryActCtxW(DWORD dwFlags, HANDLE hActCtx, PVOID, ULONG ulInfoClass, PVOID pvBuffer, SIZE_T cbBuffer,
                         SIZE_T* pcbWrittenOrRequired) {
    constexpr DWORD known = QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX | QUERY_ACTCTX_FLAG_NO_ADDREF;
    if ((dwFlags & ~known) || ulInfoClass != ActivationContextBasicInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Context* c = nullptr;
    if (dwFlags & QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX) {
        const std::vector<Frame>& frames = stack().frames;
        c = frames.empty() ? nullptr : frames.back().context;
    } else {
        c = asContext(hActCtx);
    }
    const SIZE_T needed = sizeof(ACTIVATION_CONTEXT_BASIC_INFORMATION);
    if (pcbWrittenOrRequired) *pcbWrittenOrRequired = needed;
    if (!pvBuffer || cbBuffer < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A reference taken and, unless the caller wants none, kept: the check that the handle is live.
    if (c && !addRef(c)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (c && (dwFlags & QUERY_ACTCTX_FLAG_NO_ADDREF)) release(c);
    auto* info = static_cast<ACTIVATION_CONTEXT_BASIC_INFORMATION*>(pvBuffer);
    info->hActCtx = c;
    info->dwFlags = 0;
    return TRUE;
}

BOOL WINAPI FindActCtxSectionStringW(DWORD dwFlags, const GUID* lpExtensionGuid, ULONG ulSectionId,
                                     LPCWSTR lpStringToFind, PACTCTX_SECTION_KEYED_DATA ReturnedData) {
    if ((dwFlags & ~DWORD(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX)) || lpExtensionGuid || !lpStringToFind ||
        !ReturnedData || ReturnedData->cbSize < offsetof(ACTCTX_SECTION_KEYED_DATA, ulFlags)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Frame>& frames = stack().frames;
    Context* c = frames.empty() ? nullptr : frames.back().context;
    if (!c) {
        SetLastError(ERROR_SXS_SECTION_NOT_FOUND);
        return FALSE;
    }
    ULONG roster = 0;
    if (ulSectionId == ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION) {
        // Assembly names compare without regard to case, as Windows compares them.
        auto same = [&](const std::u16string& name) { return _wcsicmp(name.c_str(), lpStringToFind) == 0; };
        Registry& r = registry();
        std::lock_guard g(r.lock);
        if (c->record.hasIdentity && same(c->record.identity.name)) roster = 1;
        for (size_t i = 0; roster == 0 && i < c->record.dependencies.size(); ++i)
            if (same(c->record.dependencies[i].name)) roster = ULONG(i + 2);
    }
    if (roster == 0) {
        SetLastError(ERROR_SXS_KEY_NOT_FOUND);
        return FALSE;
    }
    const ULONG size = ReturnedData->cbSize;
    std::memset(ReturnedData, 0, size);
    ReturnedData->cbSize = size;
    ReturnedData->ulDataFormatVersion = 1;
    ReturnedData->ulAssemblyRosterIndex = roster;
    if (dwFlags & FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX) {
        (void)addRef(c);  // live: the thread's frame holds it
        ReturnedData->hActCtx = c;
    }
    return TRUE;
}

}  // extern "C"

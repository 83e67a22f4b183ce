// Item lists of the special folders: one item holding the folder's machine path, allocated by
// the task allocator, which is also the shell allocator.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

// The process's shell allocator: COM's task allocator behind IMalloc. It is never destroyed.
struct ShellMalloc final : IMalloc {
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMalloc)) {
            *ppv = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void*) Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    // The task allocator keeps no sizes to move a block by; only a new block is offered.
    STDMETHODIMP_(void*) Realloc(void* pv, SIZE_T cb) override { return pv ? nullptr : CoTaskMemAlloc(cb); }
    STDMETHODIMP_(void) Free(void* pv) override { CoTaskMemFree(pv); }
    STDMETHODIMP_(SIZE_T) GetSize(void*) override { return SIZE_T(-1); }
    STDMETHODIMP_(int) DidAlloc(void*) override { return -1; }
    STDMETHODIMP_(void) HeapMinimize() override {}
};

ShellMalloc& shellMalloc() {
    static ShellMalloc malloc;
    return malloc;
}

constexpr size_t kCountSize = sizeof(USHORT);

}  // namespace

extern "C" {

WINBASEAPI HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    WCHAR path[MAX_PATH];
    const HRESULT hr = SHGetFolderPathW(hwndOwner, nFolder, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(hr)) return hr;
    const size_t bytes = (std::char_traits<char16_t>::length(path) + 1) * sizeof(WCHAR);
    const size_t item = kCountSize + bytes;
    auto* list = static_cast<BYTE*>(CoTaskMemAlloc(item + kCountSize));
    if (!list) return E_OUTOFMEMORY;
    const USHORT cb = USHORT(item), end = 0;
    std::memcpy(list, &cb, kCountSize);
    std::memcpy(list + kCountSize, path, bytes);
    std::memcpy(list + item, &end, kCountSize);
    *ppidl = reinterpret_cast<LPITEMIDLIST>(list);
    return S_OK;
}

WINBASEAPI BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) {
    if (!pszPath) return FALSE;
    pszPath[0] = 0;
    if (!pidl) return FALSE;
    const auto* list = reinterpret_cast<const BYTE*>(pidl);
    USHORT cb;
    std::memcpy(&cb, list, kCountSize);
    // One item of a path: an even number of bytes whose last unit is the terminator, then the end.
    if (cb <= kCountSize + sizeof(WCHAR) || (cb - kCountSize) % sizeof(WCHAR) != 0) return FALSE;
    const size_t units = (cb - kCountSize) / sizeof(WCHAR);
    if (units > MAX_PATH) return FALSE;
    USHORT end;
    std::memcpy(&end, list + cb, kCountSize);
    if (end != 0) return FALSE;
    WCHAR path[MAX_PATH];
    std::memcpy(path, list + kCountSize, units * sizeof(WCHAR));
    if (path[units - 1] != 0 || std::char_traits<char16_t>::length(path) != units - 1) return FALSE;
    std::memcpy(pszPath, path, units * sizeof(WCHAR));
    return TRUE;
}

WINBASEAPI HRESULT WINAPI SHGetMalloc(IMalloc** ppMalloc) {
    if (!ppMalloc) return E_INVALIDARG;
    *ppMalloc = &shellMalloc();
    return S_OK;
}

WINBASEAPI void WINAPI ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

}  // extern "C"

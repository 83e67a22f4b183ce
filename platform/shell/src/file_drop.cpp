// File drops: a window accepts them by its extended style, and WM_DROPFILES hands it a block of
// DROPFILES and the names, which it reads with DragQueryFileW and frees with DragFinish.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <string>

#include "shellapi.h"

namespace {

// The names of the block as they are stored, each terminated, until the empty one.
const BYTE* firstName(HDROP drop, const DROPFILES** head) {
    auto* h = static_cast<const DROPFILES*>(GlobalLock(reinterpret_cast<HGLOBAL>(drop)));
    *head = h;
    return h ? reinterpret_cast<const BYTE*>(h) + h->pFiles : nullptr;
}

std::u16string nameAt(const DROPFILES* head, const BYTE* names, UINT index, UINT* count) {
    UINT n = 0;
    std::u16string found;
    if (head->fWide) {
        for (auto* p = reinterpret_cast<const WCHAR*>(names); *p; ++n) {
            std::u16string name(p);
            if (n == index) found = name;
            p += name.size() + 1;
        }
    } else {
        for (auto* p = reinterpret_cast<const char*>(names); *p; ++n) {
            std::string name(p);
            if (n == index) {
                int w = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
                found.assign(size_t(w > 0 ? w : 1), u'\0');
                MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, found.data(), w);
                found.resize(found.size() - 1);
            }
            p += name.size() + 1;
        }
    }
    *count = n;
    return found;
}

}  // namespace

extern "C" {

WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    LONG ex = GetWindowLongW(hWnd, GWL_EXSTYLE);
    SetWindowLongW(hWnd, GWL_EXSTYLE, fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    const DROPFILES* head = nullptr;
    const BYTE* names = firstName(hDrop, &head);
    if (!names) return 0;
    UINT count = 0;
    std::u16string name = nameAt(head, names, iFile, &count);
    GlobalUnlock(reinterpret_cast<HGLOBAL>(hDrop));
    if (iFile == 0xFFFFFFFF) return count;
    if (iFile >= count) return 0;
    if (!lpszFile) return UINT(name.size());
    if (cch == 0) return 0;
    size_t n = std::min<size_t>(name.size(), cch - 1);
    name.copy(reinterpret_cast<char16_t*>(lpszFile), n);
    lpszFile[n] = 0;
    return UINT(n);
}

WINBASEAPI UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    const DROPFILES* head = nullptr;
    const BYTE* names = firstName(hDrop, &head);
    if (!names) return 0;
    UINT count = 0;
    std::u16string name = nameAt(head, names, iFile, &count);
    GlobalUnlock(reinterpret_cast<HGLOBAL>(hDrop));
    if (iFile == 0xFFFFFFFF) return count;
    if (iFile >= count) return 0;
    int bytes = WideCharToMultiByte(CP_ACP, 0, name.c_str(), int(name.size()), nullptr, 0, nullptr, nullptr);
    if (!lpszFile) return UINT(bytes);
    if (cch == 0) return 0;
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), int(name.size()), out.data(), bytes, nullptr, nullptr);
    size_t n = std::min<size_t>(out.size(), cch - 1);
    out.copy(lpszFile, n);
    lpszFile[n] = 0;
    return UINT(n);
}

WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* ppt) {
    auto* head = static_cast<const DROPFILES*>(GlobalLock(reinterpret_cast<HGLOBAL>(hDrop)));
    if (!head) return FALSE;
    if (ppt) *ppt = head->pt;
    BOOL client = !head->fNC;
    GlobalUnlock(reinterpret_cast<HGLOBAL>(hDrop));
    return client;
}

WINBASEAPI void WINAPI DragFinish(HDROP hDrop) { GlobalFree(reinterpret_cast<HGLOBAL>(hDrop)); }

}  // extern "C"

// Version resources of module files: the VS_VERSIONINFO block found through the resource calls
// of a data-file load, and the walk through its nodes by path. As version.dll does, the copy has
// room behind the block for the ANSI forms of its texts, made when a text is asked for.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr WORD kRtVersion = 16;

struct NodeView {
    const BYTE* start;
    WORD length;
    WORD valueLength;
    WORD type;
    std::u16string key;
    const BYTE* value;
    const BYTE* children;  // the first child, or the end
    const BYTE* end;
};

size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

WORD word(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// The node at `p` within [base, limit); false when it does not fit.
bool readNode(const BYTE* base, const BYTE* p, const BYTE* limit, NodeView& n) {
    if (p + 6 > limit) return false;
    n.start = p;
    n.length = word(p);
    n.valueLength = word(p + 2);
    n.type = word(p + 4);
    if (n.length < 6 || p + n.length > limit) return false;
    n.end = p + n.length;
    const BYTE* k = p + 6;
    n.key.clear();
    for (; k + 2 <= n.end && word(k) != 0; k += 2) n.key.push_back(char16_t(word(k)));
    if (k + 2 > n.end) return false;
    n.value = base + align4(size_t(k + 2 - base));
    const size_t valueBytes = n.type == 1 ? size_t(n.valueLength) * 2 : n.valueLength;
    if (n.value + valueBytes > n.end && valueBytes) return false;
    n.children = std::min(n.end, base + align4(size_t(n.value + valueBytes - base)));
    return true;
}

std::u16string widen(const char* text) {
    std::u16string out;
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n > 1) {
        out.resize(size_t(n));
        (void)MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);  // sized just before
        out.pop_back();
    }
    return out;
}

bool sameKey(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The size GetFileVersionInfoSize* answers for a data-file load of the module, or 0.
DWORD versionSize(HMODULE module) {
    if (!module) return 0;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kRtVersion));
    const DWORD size = found ? SizeofResource(module, found) : 0;
    FreeLibrary(module);
    if (!found) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return size * 2;
}

// Copies the block of a data-file load of the module into the caller's buffer.
BOOL copyVersion(HMODULE module, DWORD dwLen, LPVOID lpData) {
    if (!module) return FALSE;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kRtVersion));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) {
        const DWORD size = SizeofResource(module, found);
        std::memset(lpData, 0, dwLen);
        std::memcpy(lpData, bytes, std::min(size, dwLen));
    }
    FreeLibrary(module);
    if (!bytes) return SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND), FALSE;
    return TRUE;
}

// The value at a path inside a copied block; a text in its UTF-16 form where it lies, or in the
// ANSI code page behind the block.
BOOL queryValue(LPCVOID pBlock, const std::u16string& path, bool ansiText, LPVOID* lplpBuffer, PUINT puLen) {
    const auto* base = static_cast<const BYTE*>(pBlock);
    NodeView node;
    if (!readNode(base, base, base + word(base), node)) return SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND), FALSE;
    const BYTE* limit = node.end;
    // Each backslash-separated part names a child of the node before.
    size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == u'\\') ++at;
        if (at == path.size()) break;
        const size_t stop = std::min(path.find(u'\\', at), path.size());
        const std::u16string part = path.substr(at, stop - at);
        at = stop;
        bool found = false;
        for (const BYTE* p = node.children; p < node.end;) {
            NodeView child;
            if (!readNode(base, p, limit, child)) break;
            if (sameKey(child.key, part)) {
                node = child;
                found = true;
                break;
            }
            p = base + align4(size_t(child.end - base));
        }
        if (!found) return SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND), FALSE;
    }
    if (node.type != 1 || !ansiText) {
        *lplpBuffer = const_cast<BYTE*>(node.value);
        *puLen = node.valueLength;
        return TRUE;
    }
    // The text's ANSI form goes behind the block, at the same distance from its start.
    auto* ansi = const_cast<char*>(reinterpret_cast<const char*>(node.value + word(base)));
    std::u16string text(node.valueLength ? node.valueLength - 1 : 0, u'\0');
    std::memcpy(text.data(), node.value, text.size() * 2);
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()) + 1, ansi,
                                          int(node.valueLength) * 2, nullptr, nullptr);
    if (bytes <= 0) return SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE;
    *lplpBuffer = ansi;
    *puLen = UINT(bytes);
    return TRUE;
}

}  // namespace

extern "C" {

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    return versionSize(LoadLibraryExA(lptstrFilename, nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    return versionSize(LoadLibraryExW(lptstrFilename, nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    if (!lpData) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return copyVersion(LoadLibraryExA(lptstrFilename, nullptr, LOAD_LIBRARY_AS_DATAFILE), dwLen, lpData);
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    if (!lpData) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return copyVersion(LoadLibraryExW(lptstrFilename, nullptr, LOAD_LIBRARY_AS_DATAFILE), dwLen, lpData);
}

WINBASEAPI BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return queryValue(pBlock, widen(lpSubBlock), true, lplpBuffer, puLen);
}

WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return queryValue(pBlock, lpSubBlock, false, lplpBuffer, puLen);
}

}  // extern "C"

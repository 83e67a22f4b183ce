// The engine's resource and text callbacks: resources of a loaded module and conversions
// between UTF-16 and the ANSI code page.
#include <windows.h>
#include <winddi.h>

#include <cstring>

extern "C" {

WINBASEAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
    auto module = static_cast<HMODULE>(h);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    if (pulSize) *pulSize = data ? SizeofResource(module, found) : 0;
    return data;
}

WINBASEAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                                ULONG BytesInUnicodeString) {
    int n = 0;
    if (MultiByteString && UnicodeString && MaxBytesInMultiByteString && BytesInUnicodeString >= sizeof(WCHAR))
        n = WideCharToMultiByte(CP_ACP, 0, UnicodeString, int(BytesInUnicodeString / sizeof(WCHAR)), MultiByteString,
                                int(MaxBytesInMultiByteString), nullptr, nullptr);
    if (BytesInMultiByteString) *BytesInMultiByteString = ULONG(n > 0 ? n : 0);
}

WINBASEAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                                ULONG BytesInMultiByteString) {
    int n = 0;
    if (UnicodeString && MultiByteString && MaxBytesInUnicodeString >= sizeof(WCHAR) && BytesInMultiByteString)
        n = MultiByteToWideChar(CP_ACP, 0, MultiByteString, int(BytesInMultiByteString), UnicodeString,
                                int(MaxBytesInUnicodeString / sizeof(WCHAR)));
    if (BytesInUnicodeString) *BytesInUnicodeString = ULONG(n > 0 ? n : 0) * sizeof(WCHAR);
}

}  // extern "C"

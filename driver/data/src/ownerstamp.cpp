// ownerstamp: the job owner, host name, host address and N-up items of the device's job
// language, and the owner-text checks, as exports over the shared builders.
#include <winsock2.h>

#include "ownerstamp_core.h"

using namespace ownerstamp_core;


extern "C" {

__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

BOOL WINAPI DHGetZJCLStringOfHostAddress(LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    return Owner_BuildHostAddressItem(outBuf, ioLen, outCode);
}
BOOL WINAPI DHGetZJCLStringOfHostNameEx(WORD itemKind, LPSTR outBuf, WORD* ioLen, WORD charMask, SHORT* outCode) {
    return Owner_BuildHostNameItem(itemKind, outBuf, ioLen, charMask, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputA(WORD itemKind, LPCSTR text, WORD columnSelector, WORD rowSelector,
                                                LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    return Owner_BuildFromText(itemKind, text, columnSelector, rowSelector, outBuf, nullptr, ioLen, 0, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputExA(WORD itemKind, LPCSTR text, WORD columnSelector, WORD rowSelector,
                                                  LPSTR outBuf, WORD* ioLen, WORD charMask, SHORT* outCode) {
    return Owner_BuildFromText(itemKind, text, columnSelector, rowSelector, outBuf, nullptr, ioLen, charMask,
                               outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputExW(WORD itemKind, LPCWSTR text, WORD columnSelector, WORD rowSelector,
                                                  LPSTR outBuf, WORD* ioLen, WORD charMask, SHORT* outCode) {
    return Owner_BuildFromTextW(itemKind, text, columnSelector, rowSelector, outBuf, ioLen, charMask, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputW(WORD itemKind, LPCWSTR text, WORD columnSelector, WORD rowSelector,
                                                LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    return Owner_BuildFromTextW(itemKind, text, columnSelector, rowSelector, outBuf, ioLen, 0, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputWithIPA(WORD itemKind, LPCSTR text, WORD columnSelector,
                                                      WORD rowSelector, LPSTR outBuf, LPCSTR address, WORD* ioLen,
                                                      SHORT* outCode) {
    return Owner_BuildFromText(itemKind, text, columnSelector, rowSelector, outBuf, address, ioLen, 0, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputWithIPExA(WORD itemKind, LPCSTR text, WORD columnSelector,
                                                        WORD rowSelector, LPSTR outBuf, LPCSTR address, WORD* ioLen,
                                                        WORD charMask, SHORT* outCode) {
    return Owner_BuildFromText(itemKind, text, columnSelector, rowSelector, outBuf, address, ioLen, charMask,
                               outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostName(WORD itemKind, WORD columnSelector, WORD rowSelector,
                                                            LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    return Owner_BuildFromUserHost(itemKind, columnSelector, rowSelector, outBuf, nullptr, ioLen, 0, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameEx(WORD itemKind, WORD columnSelector, WORD rowSelector,
                                                              LPSTR outBuf, WORD* ioLen, WORD charMask,
                                                              SHORT* outCode) {
    return Owner_BuildFromUserHost(itemKind, columnSelector, rowSelector, outBuf, nullptr, ioLen, charMask, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIP(WORD itemKind, WORD columnSelector,
                                                                  WORD rowSelector, LPSTR outBuf, LPCSTR address,
                                                                  WORD* ioLen, SHORT* outCode) {
    return Owner_BuildFromUserHost(itemKind, columnSelector, rowSelector, outBuf, address, ioLen, 0, outCode);
}
BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx(WORD itemKind, WORD columnSelector,
                                                                    WORD rowSelector, LPSTR outBuf, LPCSTR address,
                                                                    WORD* ioLen, WORD charMask, SHORT* outCode) {
    return Owner_BuildFromUserHost(itemKind, columnSelector, rowSelector, outBuf, address, ioLen, charMask, outCode);
}
BOOL WINAPI DHGetZJCLStringOfNup(WORD nupKind, LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    return Owner_BuildNupItem(nupKind, outBuf, ioLen, outCode);
}
BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthA(WORD itemKind, LPCSTR text, SHORT* outCode) {
    return Owner_CheckText(itemKind, text, 0, outCode);
}
BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthExA(WORD itemKind, LPCSTR text, WORD charMask, SHORT* outCode) {
    return Owner_CheckText(itemKind, text, charMask, outCode);
}
BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthExW(WORD itemKind, LPCWSTR text, WORD charMask, SHORT* outCode) {
    return Owner_CheckTextW(itemKind, text, charMask, outCode);
}
BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthW(WORD itemKind, LPCWSTR text, SHORT* outCode) {
    return Owner_CheckTextW(itemKind, text, 0, outCode);
}

}  // extern "C"

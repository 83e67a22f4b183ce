// ownerstamp's exports: the job owner, host name, host address and N-up items of the device's
// job language, and the owner-text checks. Every export returns 1 (done) or 0 and writes a
// detail code (OwnerCode) through its last argument; texts are ANSI and end in a zero byte.
// Builders take the capacity of outBuf at *ioLen and leave the length written there, or on
// code 3 the size needed (zero byte included).
#pragma once

#include <windows.h>

enum OwnerCode : SHORT {
    kOwnerDone = 0,
    kOwnerBadCharacter = 1,  // or empty, or blanks only; host name: "UnknownHost" used
    kOwnerTooLong = 2,
    kOwnerBufferSmall = 3,
    kOwnerBadNup = 4,
    kOwnerNoStack = 5,
    kOwnerNoHostName = 6,
    kOwnerNoAddress = 7,
    kOwnerNoLibrary = 8,
    kOwnerBadArgument = 9,
};

inline constexpr WORD kOwnerMaskDefault = 0x19;
inline constexpr WORD kOwnerMaskUnchecked = 0xFFFF;

extern "C" {
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfHostAddress(LPSTR outBuf, WORD* ioLen, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfHostNameEx(WORD itemKind, LPSTR outBuf, WORD* ioLen,
                                                              WORD charMask, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputA(WORD itemKind, LPCSTR text, WORD columnSelector,
                                                                      WORD rowSelector, LPSTR outBuf, WORD* ioLen,
                                                                      SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputExA(WORD itemKind, LPCSTR text,
                                                                        WORD columnSelector, WORD rowSelector,
                                                                        LPSTR outBuf, WORD* ioLen, WORD charMask,
                                                                        SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputExW(WORD itemKind, LPCWSTR text,
                                                                        WORD columnSelector, WORD rowSelector,
                                                                        LPSTR outBuf, WORD* ioLen, WORD charMask,
                                                                        SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputW(WORD itemKind, LPCWSTR text, WORD columnSelector,
                                                                      WORD rowSelector, LPSTR outBuf, WORD* ioLen,
                                                                      SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputWithIPA(WORD itemKind, LPCSTR text,
                                                                            WORD columnSelector, WORD rowSelector,
                                                                            LPSTR outBuf, LPCSTR address,
                                                                            WORD* ioLen, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerFromInputWithIPExA(WORD itemKind, LPCSTR text,
                                                                              WORD columnSelector, WORD rowSelector,
                                                                              LPSTR outBuf, LPCSTR address,
                                                                              WORD* ioLen, WORD charMask,
                                                                              SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostName(WORD itemKind, WORD columnSelector,
                                                                                  WORD rowSelector, LPSTR outBuf,
                                                                                  WORD* ioLen, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameEx(WORD itemKind,
                                                                                    WORD columnSelector,
                                                                                    WORD rowSelector, LPSTR outBuf,
                                                                                    WORD* ioLen, WORD charMask,
                                                                                    SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIP(WORD itemKind,
                                                                                        WORD columnSelector,
                                                                                        WORD rowSelector, LPSTR outBuf,
                                                                                        LPCSTR address, WORD* ioLen,
                                                                                        SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx(
    WORD itemKind, WORD columnSelector, WORD rowSelector, LPSTR outBuf, LPCSTR address, WORD* ioLen, WORD charMask,
    SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHGetZJCLStringOfNup(WORD nupKind, LPSTR outBuf, WORD* ioLen, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthA(WORD itemKind, LPCSTR text, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthExA(WORD itemKind, LPCSTR text, WORD charMask,
                                                                          SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthExW(WORD itemKind, LPCWSTR text,
                                                                          WORD charMask, SHORT* outCode);
[[nodiscard]] __declspec(dllexport) BOOL WINAPI DHIsValidJobOwnerStringCodeAndLengthW(WORD itemKind, LPCWSTR text, SHORT* outCode);
}

// What callers bind by name, at each export's own type.
using PFN_DHGetZJCLStringOfNup = decltype(&DHGetZJCLStringOfNup);
using PFN_DHGetZJCLStringOfHostAddress = decltype(&DHGetZJCLStringOfHostAddress);
using PFN_DHGetZJCLStringOfHostNameEx = decltype(&DHGetZJCLStringOfHostNameEx);
using PFN_DHGetZJCLStringOfJobOwnerStringFromUserHostName = decltype(&DHGetZJCLStringOfJobOwnerStringFromUserHostName);
using PFN_DHGetZJCLStringOfJobOwnerFromInputA = decltype(&DHGetZJCLStringOfJobOwnerFromInputA);
using PFN_DHGetZJCLStringOfJobOwnerFromInputExA = decltype(&DHGetZJCLStringOfJobOwnerFromInputExA);
using PFN_DHGetZJCLStringOfJobOwnerFromInputExW = decltype(&DHGetZJCLStringOfJobOwnerFromInputExW);
using PFN_DHGetZJCLStringOfJobOwnerFromInputWithIPExA = decltype(&DHGetZJCLStringOfJobOwnerFromInputWithIPExA);
using PFN_DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx = decltype(&DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx);
using PFN_DHIsValidJobOwnerStringCodeAndLengthExA = decltype(&DHIsValidJobOwnerStringCodeAndLengthExA);
using PFN_DHIsValidJobOwnerStringCodeAndLengthExW = decltype(&DHIsValidJobOwnerStringCodeAndLengthExW);

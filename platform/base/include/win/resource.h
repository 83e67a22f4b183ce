// Resources compiled into a module (string tables now) and the UI language that picks among
// their translations.
#pragma once

#include "win/types.h"

#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEW(17)
#define RT_PLUGPLAY MAKEINTRESOURCEW(19)
#define RT_VXD MAKEINTRESOURCEW(20)
#define RT_ANICURSOR MAKEINTRESOURCEW(21)
#define RT_ANIICON MAKEINTRESOURCEW(22)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

extern "C" {
// A resource of the module (NULL: the executable) by type and name, each an id
// (MAKEINTRESOURCE, or "#123") or a case-insensitive name. Among its languages: the thread's UI
// language, then any of its sublanguages, then neutral, then English (US), then the first.
// NULL with ERROR_RESOURCE_DATA_NOT_FOUND (module has none), ..._TYPE_NOT_FOUND or
// ..._NAME_NOT_FOUND.
WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
WINBASEAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// As FindResourceW, trying wLanguage exactly first (0: the thread's language as above).
WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
WINBASEAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
// The module's resources of a type, each name once: the names (upper-cased, as the module keeps
// them) in their order, then the ids from the lowest; lpEnumFunc answering FALSE stops it, which
// fails with ERROR_RESOURCE_ENUM_USER_STOP. FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND when the
// module has none of the type, as FindResourceW fails otherwise (resource_enum.cpp).
typedef BOOL(CALLBACK* ENUMRESNAMEPROCW)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);
typedef BOOL(CALLBACK* ENUMRESLANGPROCW)(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage,
                                         LONG_PTR lParam);
WINBASEAPI BOOL WINAPI EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam);
// The languages of one resource, from the lowest; ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
WINBASEAPI BOOL WINAPI EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                              ENUMRESLANGPROCW lpEnumFunc, LONG_PTR lParam);
// The resource's bytes stay in the module's image while it is loaded: LoadResource and
// LockResource give a read-only pointer to them and FreeResource has nothing to release.
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData);
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL hResData);
// The string uID from the module's string table, copied and terminated (truncated to
// cchBufferMax - 1); returns the characters copied, 0 when it is missing. cchBufferMax 0 stores
// a read-only pointer to the unterminated string in *(LPWSTR*)lpBuffer and returns its length.
WINBASEAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
// As LoadStringW, converted to the ANSI code page; returns the bytes copied.
WINBASEAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// The UI language is a host setting: $M714E_UILANG as a hexadecimal LANGID ("0411" or
// "0x0411"), default 0x0409.
WINBASEAPI LANGID WINAPI GetUserDefaultUILanguage(void);
WINBASEAPI LANGID WINAPI GetSystemDefaultUILanguage(void);
// The calling thread's UI language: the user's unless SetThreadUILanguage chose one. Setting 0
// returns to the user's. Returns the language now in effect.
WINBASEAPI LANGID WINAPI GetThreadUILanguage(void);
WINBASEAPI LANGID WINAPI SetThreadUILanguage(LANGID LangId);
}

#define FindResource FindResourceW
#define FindResourceEx FindResourceExW
#define LoadString LoadStringW

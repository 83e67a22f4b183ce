// Property values and their names: PROPVARIANT (the scalar, string, class and counted-array
// kinds property stores hold), PROPSPEC and PropVariantClear.
#pragma once

#include <cstring>

#include "oleauto.h"

typedef ULONG PROPID;

#define VT_UI2 18
#define VT_LPWSTR 31
#define VT_CLSID 72
#define VT_VECTOR 0x1000

typedef struct tagCAL {
    ULONG cElems;
    LONG* pElems;
} CAL;
typedef struct tagCAUL {
    ULONG cElems;
    ULONG* pElems;
} CAUL;
typedef struct tagCACLSID {
    ULONG cElems;
    CLSID* pElems;
} CACLSID;
typedef struct tagCABSTR {
    ULONG cElems;
    BSTR* pElems;
} CABSTR;

typedef struct tagPROPVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        SHORT iVal;
        USHORT uiVal;
        BSTR bstrVal;
        LPWSTR pwszVal;
        CLSID* puuid;
        CAL cal;
        CAUL caul;
        CACLSID cauuid;
        CABSTR cabstr;
    };
} PROPVARIANT;
static_assert(sizeof(PROPVARIANT) == 24, "the 64-bit PROPVARIANT is 24 bytes");

#define PRSPEC_LPWSTR 0
#define PRSPEC_PROPID 1

typedef struct tagPROPSPEC {
    ULONG ulKind;
    union {
        PROPID propid;
        LPOLESTR lpwstr;
    };
} PROPSPEC;

#define PropVariantInit(p) ((void)std::memset((p), 0, sizeof(PROPVARIANT)))

extern "C" {
// Frees what the value owns (a BSTR, a wide string or a class in task memory, the elements of a
// counted array and what they own) and leaves VT_EMPTY; DISP_E_BADVARTYPE for a kind it does
// not know, the value then left as it was.
WINBASEAPI HRESULT WINAPI PropVariantClear(PROPVARIANT* pvar);
// A deep copy: strings, classes and arrays are allocated anew for the copy.
WINBASEAPI HRESULT WINAPI PropVariantCopy(PROPVARIANT* pvarDest, const PROPVARIANT* pvarSrc);
}

// The model module psextras and the one way the family asks it: its export OupmFunction, the
// numbers of its questions and the records some of them fill. The model module is also the
// resource module of the user-interface plug-in.
#pragma once

#include <windows.h>

#include <cstddef>

// OupmFunction(number, printer type, p, q): the answer goes through q (or p where said); only
// the low 16 bits of the printer type count; its own result means nothing.
typedef DWORD(WINAPI* OupmFunctionFn)(DWORD id, DWORD printerType, ULONG_PTR p, ULONG_PTR q);

// The question numbers.
enum OupmFunctionId : DWORD {
    OUPF_FUNCID_ISSUPPORTED = 0,
    TZPS_PSEXTRAS_GETPRINTERTYPE = 1,
    OUPF_FUNCID_GETSTRINGPAIR1 = 2,
    OUPF_FUNCID_COMPARESTRINGPAIR1 = 3,
    OUPF_FUNCID_GETKEYWORDID = 4,
    OUPF_FUNCID_GETKEYWORDID2 = 7,
    OUPF_FUNCID_ISSUPPORTDHFUNC = 101,
    OUPF_FUNCID_GETSUPPORTTYPE_JCL = 102,
    OUPF_FUNCID_GETSUPPORTTYPE_ARCHIVON = 103,
    OUPF_FUNCID_GETSUPPORTTYPE_SECUREPRINT = 105,
    OUPF_FUNCID_GETOPTIONSTRING = 400,
    OUPF_FUNCID_GETOPTIONFLAG = 450,
    OUPF_FUNCID_GETSTRINGPAIR2 = 600,
    OUPF_FUNCID_COMPARESTRINGPAIR2 = 601,
    OPMP_FUNCID_GETDEVICEOPTIONNUM = 605,
    OUPF_FUNCID_GETCAPABILITY = 1001,
    OUPF_FUNCID_GETADCPARAMETERS = 1002,
    OUPF_FUNCID_QUERYDEVICEOPTIONS = 1003,
    OUPF_FUNCID_GETUIFIELDLIMITS = 1004,
    OUPF_FUNCID_GETJCLFIELDLIMITS = 1005,
    OUPF_FUNCID_GETTRAYCONFIGKEYWORDS = 1006,
    OUPF_FUNCID_GETTRAYCONFIGBITMAP = 1007,
};

// 1002: the device-option library's file name, the device's SNMP object identifier and a third
// text; written only when the size says 40.
struct OupmAdcParameters {
    DWORD size;
    DWORD reserved;
    const char* libraryName;
    const char* objectId;
    const char* thirdText;
    BYTE reserved2[8];
};
static_assert(sizeof(OupmAdcParameters) == 40 && offsetof(OupmAdcParameters, libraryName) == 8);

// 1003: the question and its answer. The answer's pairs are the caller's array (sized by 605),
// their texts the model module's constants.
struct OupmDeviceQuery {
    DWORD size;  // 32
    DWORD reserved;
    const char* libraryPath;  // the device-configuration library
    void* device;             // open device handle of that library
    BYTE reserved2[8];
};
static_assert(sizeof(OupmDeviceQuery) == 32);
struct OupmOptionPair {
    const char* keyword;
    const char* option;
};
static_assert(sizeof(OupmOptionPair) == 16);
struct OupmDeviceAnswer {
    LONG count;
    DWORD reserved;
    OupmOptionPair* pairs;
    char networkAddress[32];
    char communityName[32];
};
static_assert(offsetof(OupmDeviceAnswer, networkAddress) == 16 && offsetof(OupmDeviceAnswer, communityName) == 48);

// A text field's limits (1004 and 1005 answer lists of them, ended by id 0).
struct FieldLimitRow {
    SHORT id;
    WORD zero1;
    DWORD flags;
    BYTE zero2[8];
    WORD minimum;
    WORD maximum;
    BYTE zero3[4];
};
static_assert(sizeof(FieldLimitRow) == 24 && offsetof(FieldLimitRow, flags) == 4 &&
              offsetof(FieldLimitRow, minimum) == 16 && offsetof(FieldLimitRow, maximum) == 18);

// Loads <module folder>\psextras.fpl once and binds OupmFunction; false (logged) when it cannot.
BOOL LoadModelFunction();
// Frees the model module and forgets it.
void FreeModelModule();
// The model module's handle (loaded on demand), the resource module of the plug-in; null when
// it cannot be loaded.
HMODULE GetModelModule();
// Asks whether `id` is supported for the printer type and only then calls it: 1 when called, 0
// when the module is missing or the question unsupported.
BOOL CallModelFunction(DWORD id, WORD printerType, ULONG_PTR p, ULONG_PTR q);

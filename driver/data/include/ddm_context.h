// The record through which the driver data manager and modeaccess's public functions share one
// opened printer: the stored blocks, the per-user lists and the bound public functions. It is
// the native record of the build; callers outside the suite exchange it whole.
#pragma once

#include <windows.h>

#include <cstddef>

#include "drvdevmode.h"

inline constexpr DWORD kDdmVersion = 0x01000403;

// The two texts the DFAX001 header carries after its tag and address count.
inline constexpr size_t kDfaxNameOffset = 18;
inline constexpr size_t kDfaxNameChars = 40;
inline constexpr size_t kDfaxNoteOffset = 100;
inline constexpr size_t kDfaxNoteChars = 670;

// One per-user list: its elements and one flag byte each (bit 0 present, bit 1 deleted).
struct DdmList {
    DWORD count;
    DWORD elementSize;
    BYTE* flags;
    BYTE* data;
};

struct DdmContext;
struct DmaBlockSet;

// The public functions bound from modeaccess, in the order the record keeps them.
struct DdmDmaFunctions {
    int (*getValue)(DdmContext*, WORD, INT32*);
    int (*getStringData)(DdmContext*, WORD, char*, DWORD*);
    int (*getLogFontData)(DdmContext*, WORD, LOGFONTA*, DWORD*);
    int (*setValue)(DdmContext*, WORD, INT32);
    int (*setStringData)(DdmContext*, WORD, const char*, DWORD);
    int (*setLogFontData)(DdmContext*, WORD, const LOGFONTA*, DWORD);
    int (*getUserSettingInfo)(DdmContext*, void*, DWORD*);
    int (*setUserSettingInfo)(DdmContext*, const void*);
    int (*replaceDocProp)(DdmContext*, DmaBlockSet*);
    int (*extractDocProp)(DdmContext*, const DmaBlockSet*);
    int (*extractOneTime)(DdmContext*, const DmaBlockSet*);
    int (*queryStructSize)(INT32);
    int (*getNameFromInfo)(const void*, INT32, DWORD*, char*);
    int (*accessibleData)(DdmContext*, INT32, const char*);
    int (*applyData)(DdmContext*, INT32, INT32, const char*);
    int (*deleteData)(DdmContext*, INT32, const char*);
    int (*setFaxAddressNum)(DdmContext*, INT32, INT32);
    int (*getFaxAddressNum)(const void*, WORD*);
    int (*enumDmaIdByTargetInfo)(DdmContext*, INT32, WORD*, INT32*);
    int (*getStringDataStrLength)(DdmContext*, WORD, char*, DWORD*);
    int (*setStringDataStrLength)(DdmContext*, WORD, const char*);
};

struct DdmContext {
    WORD devmodeModel;
    WORD dataModel;
    char printerName[260];
    char driverName[264];
    DrvDevmode* devmode;
    PrinterDataBlock* printerData;
    DWORD version;
    DWORD contextSize;
    BYTE* faxHeader;  // the DFAX001 header, followed by one record per fax address
    DdmList faxAddresses;
    DdmList paperMargins;
    DdmList stamps;
    DdmList faxSenders;
    DWORD mode;
    DWORD driverKind;
    DWORD devmodeSize;
    DWORD printerDataSize;
    BYTE* ndevValue;
    DWORD ndevSize;
    BYTE* tmbValue;
    DWORD tmbSize;
    BYTE* fontTable;
    DWORD fontTableSize;
    char* tempFile;
    HMODULE modeAccess;
    DdmDmaFunctions dma;
};

// The pointer-free head is what another program reads at fixed offsets.
static_assert(offsetof(DdmContext, devmodeModel) == 0 && offsetof(DdmContext, dataModel) == 2);
static_assert(offsetof(DdmContext, printerName) == 4 && offsetof(DdmContext, driverName) == 264);
static_assert(offsetof(DdmContext, devmode) == 528 && offsetof(DdmContext, version) == 544);
static_assert(offsetof(DdmContext, contextSize) == 548 && offsetof(DdmContext, faxAddresses) == 560);
static_assert(offsetof(DdmContext, mode) == 656 && offsetof(DdmContext, driverKind) == 660);
static_assert(offsetof(DdmContext, devmodeSize) == 664 && offsetof(DdmContext, printerDataSize) == 668);
static_assert(sizeof(DdmList) == 24 && sizeof(DdmDmaFunctions) == 21 * sizeof(void*));
static_assert(sizeof(DdmContext) == 904);

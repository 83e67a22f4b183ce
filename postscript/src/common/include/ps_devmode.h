// The plug-ins' private part of the device mode (328 bytes behind the core driver's public part
// and driver extra): its keyword table, the four device-mode operations the core asks for (size,
// defaults, conversion of older blocks, merge) and the typed reads and writes by keyword.
#pragma once

#include <windows.h>

#include <wingdi.h>
#include <printoem.h>

#include "wtext.h"

#include <cstddef>

inline constexpr DWORD kPrivateDevmodeSize = 328;
// "DFBF" and "0140" as they lie in memory.
inline constexpr DWORD kPrivateDevmodeSignature = DWORD('D') | DWORD('F') << 8 | DWORD('B') << 16 | DWORD('F') << 24;
inline constexpr DWORD kPrivateDevmodeVersion = DWORD('0') | DWORD('1') << 8 | DWORD('4') << 16 | DWORD('0') << 24;

#pragma pack(push, 1)
struct OemPrivateDevmode {
    DWORD size;
    DWORD signature;
    DWORD version;
    WORD printerType;
    WORD reserved1;
    GUID printerId;
    DWORD flags;
    WORD modelOptionId;
    BYTE specifyDocName;
    BYTE pad1;
    WCHAR documentName[25];
    WORD startPrintTime;
    WCHAR userSizeName[32];
    DWORD userPtWidth;
    DWORD userPtHeight;
    BYTE reserved2[12];
    BYTE bannerSheet;
    BYTE pad2;
    WORD imageRotationKind;
    BYTE bindMarginLocation;
    BYTE pad3[3];
    DWORD bindMarginFrontWidth;
    DWORD bindMarginBackWidth;
    DWORD saddleMarginWidth;
    BYTE mixSizedOrientation;
    BYTE pad4[3];
    BYTE graphicsMode;
    BYTE colorBalanceTarget;
    signed char colorDensity[12];
    WORD fitToPage;
    BYTE reserved3[112];
};
#pragma pack(pop)
static_assert(sizeof(OemPrivateDevmode) == kPrivateDevmodeSize);
static_assert(offsetof(OemPrivateDevmode, printerType) == 12 && offsetof(OemPrivateDevmode, printerId) == 16 &&
              offsetof(OemPrivateDevmode, flags) == 32 && offsetof(OemPrivateDevmode, modelOptionId) == 36 &&
              offsetof(OemPrivateDevmode, specifyDocName) == 38 && offsetof(OemPrivateDevmode, documentName) == 40 &&
              offsetof(OemPrivateDevmode, startPrintTime) == 90 && offsetof(OemPrivateDevmode, userSizeName) == 92 &&
              offsetof(OemPrivateDevmode, userPtWidth) == 156 && offsetof(OemPrivateDevmode, userPtHeight) == 160 &&
              offsetof(OemPrivateDevmode, bannerSheet) == 176 && offsetof(OemPrivateDevmode, imageRotationKind) == 178 &&
              offsetof(OemPrivateDevmode, bindMarginLocation) == 180 &&
              offsetof(OemPrivateDevmode, bindMarginFrontWidth) == 184 &&
              offsetof(OemPrivateDevmode, bindMarginBackWidth) == 188 &&
              offsetof(OemPrivateDevmode, saddleMarginWidth) == 192 &&
              offsetof(OemPrivateDevmode, mixSizedOrientation) == 196 &&
              offsetof(OemPrivateDevmode, graphicsMode) == 200 && offsetof(OemPrivateDevmode, colorBalanceTarget) == 201 &&
              offsetof(OemPrivateDevmode, colorDensity) == 202 && offsetof(OemPrivateDevmode, fitToPage) == 214,
              "the block's layout is what every stored device mode holds");

// Flag bits at offset 32.
inline constexpr DWORD kDmFlagDocumentMonitor = 0x1;
inline constexpr DWORD kDmFlagStapleNotification = 0x2;
inline constexpr DWORD kDmFlagJobSecure = 0x4;
inline constexpr DWORD kDmFlagJobProof = 0x8;
inline constexpr DWORD kDmFlagUserSize = 0x10;
inline constexpr DWORD kDmFlagImageRotation = 0x20;
inline constexpr DWORD kDmFlagJobDelay = 0x40;
inline constexpr DWORD kDmFlagDisableFrameNup = 0x200;
inline constexpr DWORD kDmFlagSaddleMargin = 0x400;
inline constexpr DWORD kDmFlagMixSizedStaple = 0x800;
inline constexpr DWORD kDmFlagMixSizedPunch = 0x1000;
inline constexpr DWORD kDmFlagColorBalance = 0x2000;

// Value types of the keyword table.
enum DmValueType : DWORD {
    kDmBytes = 1,
    kDmFlag = 2,
    kDmU8 = 3,
    kDmU16 = 4,
    kDmU32 = 5,
    kDmS8 = 6,
    kDmS16 = 7,
    kDmS32 = 8,
    kDmOption = 9,
    kDmWideText = 10,
};

BOOL GetPrivateDevmodeSize(DWORD* size);
BOOL SetDefaultPrivateDevmode(void* block);
// The printer's own defaults: its type, its id (made when it has none), the user paper size
// cleared and "$SpecifyDocName" by its secure-print support.
BOOL FillPrinterDefaults(HANDLE printer, void* block);
// An older block carried forward, a foreign one replaced by defaults. Reads no byte of `in`
// beyond its own size field nor beyond `inBytes`, the room the caller's device mode gives it.
BOOL ConvertPrivateDevmode(void* out, const void* in, DWORD outSize, DWORD inBytes = kPrivateDevmodeSize);
// Every readable keyword of `in` into `out`; values `in` cannot name keep `out`'s.
BOOL MergePrivateDevmode(void* out, const void* in, DWORD size);
// The block at the end of the device mode's driver extra, or null when it is not a valid one.
OemPrivateDevmode* FindPrivateDevmode(const DEVMODEW* devmode);

BOOL GetDmValueByKeyword(const void* block, const char* keyword, DWORD* type, void* buffer, DWORD size);
BOOL SetDmValueByKeyword(void* block, const char* keyword, DWORD size, const void* value);

WORD GetDevmodePrinterType(const void* block);
void SetDevmodePrinterType(void* block, WORD type);
BOOL GetDevmodePrinterId(const void* block, GUID* id);
void SetDevmodePrinterId(void* block, const GUID* id);
WORD GetDevmodeModelOptionId(const void* block);
void SetDevmodeModelOptionId(void* block, WORD id);

class PrinterDataValue;
class OptionConfigFile;

// Typed reads and writes by keyword over one block, or over a defaults block of its own.
class DmValue {
public:
    // With presets, an option's preset answers first: always when it is enforced, and for the
    // defaults too.
    DmValue(void* block, PrinterDataValue* values, const OptionConfigFile* presets = nullptr);
    ~DmValue();
    DmValue(const DmValue&) = delete;
    DmValue& operator=(const DmValue&) = delete;

    BOOL Get(const char* keyword, DWORD wanted, void* out, DWORD outSize, BOOL defaults);
    BOOL Set(const char* keyword, DWORD given, const void* value);

private:
    void* defaults();

    void* block_;
    void* owned_ = nullptr;
    PrinterDataValue* values_;
    const OptionConfigFile* presets_;
};

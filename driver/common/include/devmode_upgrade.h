// The driver's records across releases: allocating device modes, recognising a device mode or
// printer data block written by another release and bringing it into current form, the
// printer's current printer data block (exported to ddmstore as `GetUpgradedPrinterData`), and
// the check of a queued job's device mode.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "ddd_access.h"
#include "drv_results.h"
#include "drvdevmode.h"

inline constexpr WORD kDevmodeCurrentFormat = 20752;  // 0x5110
inline constexpr WORD kBlockCurrentRevision = 4098;   // 0x1002
inline constexpr WORD kDmExtraShort = 1328, kDmExtraSpooled = 5236;

// --- allocation: kind 1 the short form (1548 bytes), any other kind the working form (5432) ---
inline constexpr int kDevmodeShortKind = 1, kDevmodeFullKind = 2;
DrvDevmode* Devmode_Alloc(int kind);
[[nodiscard]] DWORD Devmode_Size(int kind);
void Devmode_Copy(DrvDevmode* dst, const DrvDevmode* src, int kind);
void Devmode_Clear(DrvDevmode* buf, int kind);

// Results of the upgrades (kUpgrade*): drv_results.h.

// What the release classification reads of a device mode or a printer data block.
struct DevmodeVersionInfo {
    WORD dmSize, dmSpecVersion, dmDriverExtra, format, revision;
    WCHAR model[32];
};
struct BlockVersionInfo {
    WORD revision, format, length, model;
};

// Brings a device mode of any release, of `srcBytes` bytes, into the current short form in dst
// (the first 1548 bytes; dst's NdevData is left alone). A device mode whose dmSize +
// dmDriverExtra claims more than `srcBytes`, or one of this release whose dmDriverExtra is not
// one of its two lengths, is replaced by the defaults (result 2).
[[nodiscard]] int Devmode_Upgrade(const void* src, DWORD srcBytes, DrvDevmode* dst, LPCWSTR printerName, DddHandle* description);
[[nodiscard]] int PrinterData_Upgrade(const PrinterDataBlock* src, PrinterDataBlock* dst, DddHandle* description);

// The upgrade paths from a recent release and the conversion of old block layouts.
[[nodiscard]] int Devmode_UpgradeRecent(LPCWSTR printerName, DddHandle* description, const DevmodeVersionInfo* oldInfo,
                          const DrvDevmode* old, const DevmodeVersionInfo* descInfo, DrvDevmode* out);
[[nodiscard]] int PrinterData_UpgradeRecent(const BlockVersionInfo* oldInfo, const PrinterDataBlock* old,
                              const BlockVersionInfo* descInfo, PrinterDataBlock* out, DddHandle* description);
[[nodiscard]] int PrinterData_ConvertOld(const BlockVersionInfo* oldInfo, const PrinterDataBlock* old,
                           const BlockVersionInfo* interInfo, PrinterDataBlock* out, DddHandle* description);

// The printer's current printer data block; 1/0.
[[nodiscard]] int PrinterData_GetUpgraded(HANDLE printer, PrinterDataBlock* dst, DddHandle* description);
// Buffer null: *size 0 becomes 4736 (result 1). Buffer of *size >= 4736: the printer's block.
extern "C" __declspec(dllexport) BOOL WINAPI GetUpgradedPrinterData(HANDLE printer, BYTE* buffer, DWORD* size);

[[nodiscard]] int Stub_ReturnZero(HANDLE printer, HMODULE resources);
// 1 when the job's device mode is one this driver takes; null gives 0.
[[nodiscard]] int DevQuery_CheckJob(const DrvDevmode* devmode);

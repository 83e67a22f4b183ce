// Where the driver keeps what outlives a job: blobs in the printer's data in chunks of 768
// bytes (the chunked values by kind, the font substitution list), the printer's identity
// PRNID, the per-printer key in each user's hive, and the user's part of the printer data
// block (`UserSettingInfo`) kept there.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"
#include "wtext.h"

// --- chunked printer-data values ---
// One printer's stored values (its chunked blobs: the printer data block, N_Dev, TMBInfo…, and
// PRNID) change only under this lock, one for the printer across every process of the machine.
// Each chunked write and read takes it; a change that reads blocks and writes them back (the
// printer upgrade, ddmstore's save) holds it around both, so no other store falls between its
// read and its write.
class PrinterDataLock {
public:
    explicit PrinterDataLock(HANDLE printer);
    ~PrinterDataLock();
    PrinterDataLock(const PrinterDataLock&) = delete;
    PrinterDataLock& operator=(const PrinterDataLock&) = delete;

private:
    HANDLE mutex_ = nullptr;
};

inline constexpr DWORD kChunkBytes = 768;
inline constexpr DWORD kMaxChunks = 99;
inline constexpr DWORD kMaxChunkedBytes = kChunkBytes * kMaxChunks;  // 76032

// Writes the blob's chunks and then `<name>Size`; 1/0. Blobs needing more than 99 chunks are
// refused before anything is written. The chunks go to the one of two sets of names that the
// stored size value does not name, and the size value (size, generation of the set, CRC-32)
// is written last: after a crash at any moment a reader sees the old blob or the new one,
// never a mix. Writers and readers of one printer's blobs take the printer's lock.
[[nodiscard]] int PrinterData_WriteChunked(HANDLE printer, const void* data, DWORD size, LPCWSTR name, LPCWSTR sizeName);
// Reads a chunked blob into a new zero-filled global block (*data, *size); 1/0. Reads the
// first form too (a REG_DWORD size and the chunks `<name>1`..`<name>N`); chunks that do not
// agree with the size value's CRC are refused.
[[nodiscard]] int PrinterData_ReadChunked(HANDLE printer, void** data, DWORD* size, LPCWSTR name, LPCWSTR sizeName);

// The chunked values by kind: 0 FontSubTable, 1 SysTTFontList, 2 PrinterData,
// 3 UserSettingInfo, 4 PaperMarginArray.
inline constexpr int kSizedFontSub = 0, kSizedSysTTFonts = 1, kSizedPrinterData = 2, kSizedUserSetting = 3,
                     kSizedPaperMargins = 4;
[[nodiscard]] int PrinterData_WriteSized(HANDLE printer, const void* data, DWORD size, int kind);
// Null buffer: *size = the stored size (0 result when missing or 0). With a buffer of *size
// bytes: reads the whole blob, *size = bytes read; 0 when the buffer is too small.
[[nodiscard]] int PrinterData_GetSized(HANDLE printer, int kind, void* buffer, DWORD* size);
// Deletes the chunks and then the size value; 1 when there was nothing stored.
[[nodiscard]] int PrinterData_DeleteSized(HANDLE printer, int kind);

// --- font substitution list (name/value texts, each ended by a zero, the list by an empty one) ---
WCHAR* FontSub_Load(HANDLE printer);
WCHAR* FontSub_LoadOrDefault(HANDLE printer);
[[nodiscard]] int FontSub_Save(HANDLE printer, const WCHAR* list);
[[nodiscard]] int FontSub_EnsureDefault(HANDLE printer, DddHandle* description);

// --- PRNID and the per-printer user key ---
inline constexpr DWORD kPrnIdBytes = 16;
// MD5 of the 8-byte little-endian time (seconds since 1970) followed by the UTF-16 bytes of the
// printer name without its terminator.
[[nodiscard]] int PrnId_Compute(INT64 seconds, LPCWSTR printerName, BYTE out[kPrnIdBytes]);
// A new PRNID from the platform clock's time and the printer's name; 1/0.
[[nodiscard]] int PrnId_Create(HANDLE printer, BYTE out[kPrnIdBytes]);
[[nodiscard]] int PrnId_Read(HANDLE printer, BYTE out[kPrnIdBytes]);
// Writes "PRNID" unless the printer has one; 1 when present or written.
[[nodiscard]] int PrnId_Write(HANDLE printer, const BYTE id[kPrnIdBytes]);

// base + "\" when it has none + 32 upper-case hex digits + ("\" + subkey); 1/0. `out` holds
// at least `capacity` characters.
[[nodiscard]] int UserReg_KeyPath(LPCWSTR base, const BYTE id[kPrnIdBytes], LPCWSTR subkey, WCHAR* out, DWORD capacity);
// The full path of the per-printer user key + subkey; false without a PRNID (made first when
// `create`).
[[nodiscard]] bool UserReg_Path(HANDLE printer, DddHandle* description, LPCWSTR subkey, bool create, WString* path);
// Opens or creates the user key (a missing PRNID is made and written first).
[[nodiscard]] int UserReg_OpenKey(HANDLE printer, DddHandle* description, LPCWSTR subkey, HKEY* key);
[[nodiscard]] int UserReg_DeleteKey(HANDLE printer, DddHandle* description, LPCWSTR subkey);
[[nodiscard]] int UserReg_SetValue(HANDLE printer, DddHandle* description, const void* data, DWORD size, DWORD type,
                     LPCWSTR subkey, LPCWSTR valueName);
// 0 success (a new block in *data the caller frees, *size), 1 not there, -1 bad arguments or
// no memory. Never creates PRNID or keys.
[[nodiscard]] int UserReg_QueryValue(HANDLE printer, DddHandle* description, void** data, DWORD* size, LPCWSTR subkey,
                       LPCWSTR valueName);
// The value copied into `destination` (which must hold it); same results.
[[nodiscard]] int UserReg_GetValue(HANDLE printer, DddHandle* description, void* destination, LPCWSTR subkey,
                     LPCWSTR valueName);
[[nodiscard]] int Reg_CopyTree(HKEY target, HKEY source);
// The lowest of 1..n not in the list (which ends at n entries or its first 0); -1 when none.
[[nodiscard]] int List_FindFreeNumber(const int* list, int n);

// --- UserSettingInfo ---
inline constexpr DWORD kUserSettingBytes = 980;
inline constexpr WORD kUserSettingFormat = 3;
inline constexpr DWORD kUserSettingFormat2Bytes = 556;

void UserSetting_Defaults(DddHandle* description, BYTE record[kUserSettingBytes]);
[[nodiscard]] int UserSetting_FromPrinterData(DddHandle* description, PrinterDataBlock* block, BYTE record[kUserSettingBytes]);
// Kind 1: section 2 only; kinds 2 and 3: section 1 only; any other kind both.
[[nodiscard]] int UserSetting_ApplyTable(PrinterDataBlock* block, const BYTE record[kUserSettingBytes], int kind);
// Kind 3 reads the printer-wide copy only; others the user key first.
[[nodiscard]] int UserSetting_Load(HANDLE printer, DddHandle* description, BYTE record[kUserSettingBytes], int kind, int flag);
[[nodiscard]] int UserSetting_Save(HANDLE printer, DddHandle* description, const BYTE record[kUserSettingBytes], int kind);
[[nodiscard]] int UserSetting_Exists(HANDLE printer, DddHandle* description);
[[nodiscard]] int UserSetting_Delete(HANDLE printer, DddHandle* description);

// "SPLUserModePrinterDriver" = module name 2 of the description, through an all-access handle.
[[nodiscard]] int Printer_SetUserModeDriver(HANDLE printer);
// Stores the block with default user fields as the printer's PrinterData and keeps the
// user's in the caller's block; 0 for flag 0.
[[nodiscard]] int Printer_UpdateSettings(HANDLE printer, PrinterDataBlock* block, DddHandle* description, int flag);

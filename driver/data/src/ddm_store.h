// What the parts of ddmstore share: its result codes, the lists of a context by kind, the
// stored values of the printer (chunked printer data or the per-user key) and the DFAX001 block
// kept as a header and a list of addresses.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "ddd_access.h"
#include "ddm_context.h"
#include "wtext.h"

inline constexpr int kDdmOk = 1;
inline constexpr int kDdmBufferTooSmall = -5;
inline constexpr int kDdmWrongSize = -8;
inline constexpr int kDdmForeign = -9;
inline constexpr int kDdmFailed = -10;
inline constexpr int kDdmNoData = -11;
inline constexpr int kDdmNoFunction = -12;
inline constexpr int kDdmBadKind = -19;
inline constexpr int kDdmForeignBlob = -24;

inline constexpr int kDdmListSettings = 1, kDdmListStamps = 2, kDdmListSenders = 3, kDdmListMargins = 4,
                     kDdmListFaxAddresses = 5, kDdmListFaxHeader = 6, kDdmListTmb = 100;

inline constexpr BYTE kDdmElementPresent = 1, kDdmElementDeleted = 2;

// The ANSI device mode's public part, and what it lacks of the wide one.
inline constexpr DWORD kDdmAnsiPublicSize = 156;
inline constexpr DWORD kDdmAnsiShrink = 64;

// Where the kinds keep their N_Dev and TMBInfo data: the offset of the size field and of the
// data in the block.
struct DdmBlockLayout {
    DWORD sizeAt, dataAt;
};
[[nodiscard]] DdmBlockLayout Ddm_NdevLayout(const DdmContext* context);
[[nodiscard]] DdmBlockLayout Ddm_TmbLayout(const DdmContext* context);
// The data size a stored block states, or false when the block cannot hold its header or the
// data it states.
[[nodiscard]] bool Ddm_BlockData(const BYTE* block, DWORD blockSize, DdmBlockLayout layout, DWORD* dataSize);

// The list of kinds 2-5, or null.
[[nodiscard]] DdmList* Ddm_List(DdmContext* context, int kind);
void Ddm_FreeList(DdmList* list);

// The printer of the context, opened with that access (0: default); null on failure.
[[nodiscard]] HANDLE Ddm_OpenPrinter(const DdmContext* context, DWORD access);

// A block value ("N_Dev", "TMBInfo", "PaperMarginArray", "FontSubTable") and its size value:
// in the per-user key for a driver of kind 3 with `perUser`, else chunked printer data through
// the driver's own chunk store. Reading per user falls back to the printer data when the value
// is missing there. The data is a new Mem_Alloc block.
[[nodiscard]] bool Ddm_ReadValue(const DdmContext* context, HANDLE printer, DddHandle* description, bool perUser,
                                 LPCWSTR name, LPCWSTR sizeName, BYTE** data, DWORD* size);
[[nodiscard]] bool Ddm_WriteValue(const DdmContext* context, HANDLE printer, DddHandle* description, bool perUser,
                                  LPCWSTR name, LPCWSTR sizeName, const BYTE* data, DWORD size);

// Takes a DFAX001 block apart into the context's fax header and address list; the address
// count is checked against the bytes that hold the addresses. Without a block an empty header
// is made. Replaces what the context held only on success.
[[nodiscard]] bool Ddm_TakeFaxBlock(DdmContext* context, const BYTE* block, DWORD size);
// The DFAX001 block of the context (header, then the addresses not marked deleted, the count
// set to them), or size 0 when the context holds no real fax header. A new Mem_Alloc block.
[[nodiscard]] bool Ddm_BuildFaxBlock(const DdmContext* context, BYTE** block, DWORD* size);
// Copies the device mode's N_Dev data back into the NDEV001 part of the N_Dev value.
void Ddm_SyncNdev(DdmContext* context);

// The device mode's model code (of the wide form, of the ANSI form, or of the old kind).
[[nodiscard]] WORD Ddm_DevmodeModel(const BYTE* devmode, DWORD size, int form);
inline constexpr int kDdmFormWide = 0, kDdmFormAnsi = 1, kDdmFormOld = 2;

// ANSI <-> wide in the system code page.
[[nodiscard]] WString Ddm_Widen(const char* text);
[[nodiscard]] std::string Ddm_Narrow(const WCHAR* text);

// Each element's name from modeaccess; false when it does not answer as it must.
[[nodiscard]] bool Ddm_ElementName(const DdmContext* context, int kind, const BYTE* element, std::string* name);

// Runs `work` with the common library attached as the printer's configuration module attaches
// it (its resource module found, modeaccess bound by its strings), for the driver's own code
// that needs them: its stamps store, its default device settings.
[[nodiscard]] bool Ddm_AsDriverModule(HANDLE printer, const std::function<bool()>& work);

// Adds or applies one element (DdmDLL_ApplyData).
[[nodiscard]] int Ddm_ApplyData(DdmContext* context, INT32 kind, const char* selector);
// Empties the fax-address list (DdmDLL_DeleteAllData for kind 5).
[[nodiscard]] int Ddm_DeleteAllAddresses(DdmContext* context);
// Saves the context: everything, or the per-user part.
[[nodiscard]] int Ddm_Save(DdmContext* context, bool all);

// The settings blob's structure checked without the context: every item, selector and record
// lies inside `size`. The settings blob reader's first pass, and what its fuzz target runs.
[[nodiscard]] bool DdmBlob_Check(const BYTE* blob, DWORD size);
inline constexpr DWORD kDdmBlobHeaderSize = 280;
inline constexpr DWORD kDdmBlobDriverNameBytes = 262;
